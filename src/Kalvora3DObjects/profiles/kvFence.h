#pragma once
// Fences: vertical walls that stand in the scene along a polyline of map
// nodes. The fence keeps its nodes, one segment per pair of consecutive nodes
// (plus the closing one of a closed fence), persists itself in the project XML
// and a nodes cache file, exports its nodes (CSV, KML, SpatiaLite geometry
// text) and answers geometric questions along the fence.
//
// The scene reaches fences only through IekKvFence (kvSceneInterfaces.h).
#include "kvGLWrappers.h"
#include "kvObject.h"
#include "kvSceneInterfaces.h"
#include "qmTypes.h"

#include <osg/Callback>
#include <osg/ref_ptr>

#include <QImage>
#include <QList>
#include <QObject>
#include <QPolygonF>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class TekKvCacheFile;

// One straight stretch of a fence: its ends, elevations, length, direction and
// its place along the fence (distance in plan from the fence's first node).
class TekKvFenceSegment
{
public:
    TekKvFenceSegment() = default;
    virtual ~TekKvFenceSegment() = default;

    double Top() const { return FTop; }
    double Bottom() const { return FBottom; }
    double BeginX() const { return FBeginX; }
    double BeginY() const { return FBeginY; }
    double EndX() const { return FEndX; }
    double EndY() const { return FEndY; }
    double BeginOnFence() const { return FBeginOnFence; }
    double EndOnFence() const { return FEndOnFence; }
    double LengthSegment() const { return FLengthSegment; }
    // Direction in radians counter-clockwise from east, in (-pi, pi].
    double CompasAngleRad() const { return FCompasAngleRad; }

    void SetBeginEnd(double AX1, double AY1, double AX2, double AY2);
    void SetBegin(double AX, double AY);
    void SetEnd(double AX, double AY);
    virtual void UpdatePosition() {}
    virtual void SetElevation(double ABottom, double ATop);
    // Length, direction and place along the fence, the segment starting at
    // AFencePositionBegin.
    void UpdateProperties(double AFencePositionBegin);
    // The point at a distance along the fence; beyond the segment the line is
    // extrapolated. A segment of no length answers its begin node.
    void GetPositionAt(double AFencePosition, double &AEasting, double &ANorthing) const;
    // The distance along the fence of the foot of the point on this segment,
    // when the foot lies on the segment (tolerance 0.5) and the point is at
    // most AMaxDist from the segment's line.
    bool GetFencePos(double AEasting, double ANorthing, double AMaxDist, double &AFencePos) const;
    // Appends the foot of every input point on the segment's line, keeping the
    // input elevation.
    void ProjectCoords(const TqmCoords &AInCoords, TqmCoords &AOutCoords) const;

protected:
    double FTop = 100;
    double FBottom = -100;
    double FBeginX = 0, FBeginY = 0, FEndX = 0, FEndY = 0;
    double FBeginOnFence = 0;
    double FEndOnFence = 0;
    double FLengthSegment = 0;
    double FCompasAngleRad = 0;
};

// A segment across a profile (its orthogonal view) with the half-width of the
// box drawn around it.
class TekKvFenceSegmentOrtho : public TekKvFenceSegment
{
public:
    double BoxBuffer() const { return FBoxBuffer; }
    void SetBoxBuffer(double Value) { FBoxBuffer = Value; }
    bool BoxVisible() const { return FBoxVisible; }
    void SetBoxVisible(bool Value) { FBoxVisible = Value; }
    // The 16 box nodes (x along the segment from its middle, height, y across)
    // in the segment's own frame; empty while the box is hidden.
    std::vector<TCoordXYZ> BoxLineNodes(double AVerticalScale) const;

private:
    double FBoxBuffer = 0;
    bool FBoxVisible = false;
};

class TekKvFence;
class TekKvLabelTopSettings;

// A solid layer that fences cut their walls into: it keeps one mesh per fence
// and name (a wall along the nodes, a wall around their buffer) and builds it
// between its surfaces.
class IekKvFenceMeshLayer
{
public:
    virtual void UpdateMeshPolyline(TekKvFence *AFence, const QString &AName, const TqmCoords &ANodes,
                                    bool AClosed) = 0;
    virtual void UpdateMeshBuffer(TekKvFence *AFence, const QString &AName, const TqmCoords &ANodes, double ARadius,
                                  bool ARounded) = 0;
    // Frees the fence's mesh of that name; nothing when there is none.
    virtual void RemoveMesh(TekKvFence *AFence, const QString &AName) = 0;

protected:
    ~IekKvFenceMeshLayer() = default;
};

// An open property dialog of a fence that lists the fence's nodes.
class IekKvFenceNodesEditor
{
public:
    virtual void InitControlsNodes() = 0;

protected:
    ~IekKvFenceNodesEditor() = default;
};

// A shape of a map layer that stands for a fence. The fence keeps the shapes
// that show it (it does not own them) and selects them along with itself.
class IekKvFenceShape
{
public:
    virtual bool ShapeSelected() const = 0;
    // Makes the shape editable, sets its selection and, with AUpdateViewer,
    // redraws the map viewer of the shape's layer.
    virtual void SetShapeSelected(bool Value, bool AUpdateViewer) = 0;

protected:
    ~IekKvFenceShape() = default;
};

// The drag handle of one fence node: a sphere resting on the wall's top edge
// with a vertical line down to the wall's bottom edge.
class TekKvFenceHandle : public TekGLSphere
{
public:
    TekKvFenceHandle(TComponent *AOwner, TekKvFence *AFence);
    ~TekKvFenceHandle() override;
    QString ClassName() const override { return QStringLiteral("TekKvFenceHandle"); }

    // The sphere is drawn at its radius while that shows between these
    // radii in pixels, else at the nearer of them.
    static constexpr double MinScreenRadius = 4;
    static constexpr double MaxScreenRadius = 8;
    // The radius (scene units) the sphere was drawn at last; it rests on
    // the top edge, its centre that far above it.
    double DrawnRadius() const;

    TekKvFence *Fence() const { return FFence; }
    TGLLines *GLLines() const { return FGLLines; }
    // World coordinates of the sphere's centre (the elevation is that of the
    // top edge the sphere rests on).
    double Easting() const;
    void SetEasting(double AValue);
    double Northing() const;
    void SetNorthing(double AValue);
    double Elevation() const;
    void SetElevation(double AValue);
    void UpdateVerticalScale();
    // The viewer sends mouse moves to the handle while it is dragged.
    bool MouseMovable() override { return true; }

private:
    TekKvFence *FFence;
    TGLLines *FGLLines;
    osg::ref_ptr<osg::Callback> FScreenSize;
};

// Runs AOperation up to AMaxTries times. After a failed try that is not the
// last, logs "CircuitBreak at retry <n>: <reason>" and waits the delay given
// for that try; the last failure raises ECacheFileException
// "Operation failed after <n> tries: <reason>".
void Retry(int AMaxTries, const std::vector<std::chrono::milliseconds> &ADelays,
           const std::function<void()> &AOperation);
// The wait used by Retry (tests replace it); returns the previous one.
using TRetrySleeper = std::function<void(std::chrono::milliseconds)>;
TRetrySleeper SetRetrySleeper(TRetrySleeper ASleeper);

// Radius of node handles for a scene extent diagonal.
double GetDefaultHandleSize(double ADiagonal);

// Text of one coordinate in exports: the shortest text that reads back as the
// same double, '.' as decimal separator.
QString FenceCoordText(double AValue);

class TekKvFence : public TekKvObject, public IekKvFence
{
public:
    static constexpr int CacheIndexNodes = 0;
    static constexpr int CacheIndexBitmap = 1;

    explicit TekKvFence(TComponent *AOwner = nullptr);
    ~TekKvFence() override;
    QString ClassName() const override { return QStringLiteral("TekKvFence"); }

    // ---- settings ----
    bool FenceClosed() const { return FFenceClosed; }
    double Top() const { return FTop; }
    void SetTop(double Value) { FTop = Value; }
    double Bottom() const { return FBottom; }
    void SetBottom(double Value) { FBottom = Value; }
    bool FenceVisible() const { return FFenceVisible; }
    void SetFenceVisible(bool Value);
    bool HandlesVisible() const { return FHandlesVisible; }
    void SetHandlesVisible(bool Value);
    double HandlesSize() const { return FHandlesSize; }
    void SetHandlesSize(double Value) { FHandlesSize = Value; }
    bool OutlineVisible() const { return FOutlineVisible; }
    void SetOutlineVisible(bool Value);
    bool HideCrossing() const { return FHideCrossing; }
    void SetHideCrossing(bool Value) { FHideCrossing = Value; }
    QString GraphicDatasetName() const { return FGraphicDatasetName; }
    void SetGraphicDatasetName(const QString &Value) { FGraphicDatasetName = Value; }
    bool HiddenActive() const { return FHiddenActive; }
    // The fence as the blanker that blanked objects are told about, and as a
    // guarded reference: it lives exactly as long as the fence.
    QObject *BlankerObject() const { return FBlankerObject.get(); }
    // The fence of a blanker object; nullptr for any other object.
    static TekKvFence *FromBlankerObject(const QObject *ABlanker);

    // ---- blanking (IekKvFence) ----
    bool BlankingActive() const override { return FBlankingActive; }
    // The base only keeps the flag; profiles and regions blank other objects.
    void SetBlankingActive(bool Value) override
    {
        if (!FHiddenActive)
            FBlankingActive = Value;
    }
    bool BlankingActiveLoad() const override { return FBlankingActiveLoad; }
    void SetBlankingActiveLoad(bool Value) { FBlankingActiveLoad = Value; }

    // ---- nodes and segments ----
    TqmCoords *FenceNodes() { return &FFenceNodes; }
    const TqmCoords *FenceNodes() const { return &FFenceNodes; }
    int SegmentCount() const { return int(FSegments.size()); }
    TekKvFenceSegment *Segment(int AIndex) const { return FSegments.at(std::size_t(AIndex)).get(); }

    virtual void AddNode();
    // AIndex must lie in 0 .. count - 1; raises EListError otherwise.
    virtual void InsertNode(int ANodeIndex);
    // Ignores an index outside the nodes.
    virtual void DeleteNode(int ANodeIndex);
    // Replaces the nodes and rebuilds the fence.
    void SetNodes(const TqmCoords &ANodes);
    virtual void NodesChanged() {}
    // Rebuilds the segments from the nodes.
    virtual void UpdateSegments();
    // Replaces the nodes by every point of every part of a map shape, part
    // after part, at elevation 0. The segments are not rebuilt.
    void ReadNodesFromShape(const QList<QPolygonF> &AParts);

    // ---- map shapes standing for the fence ----
    const std::vector<IekKvFenceShape *> &Shapes() const { return FShapes; }
    // A shape is kept once; the map layer removes it before freeing it.
    void AddShape(IekKvFenceShape *AShape);
    void RemoveShape(IekKvFenceShape *AShape);
    // Brings every shape whose selection differs to AIsSelected, from the last
    // to the first; a shape that fails is skipped.
    void SelectShapes(bool AIsSelected, bool AUpdateViewer) override;
    void UpdateProperties();
    // The walls the fence adds to solid layers: to every solid layer of the
    // scene, or only to AFreeformLayer when given. Empty here; profiles and
    // regions add theirs.
    void UpdateFreeformLayers() { UpdateFreeformLayers(nullptr); }
    virtual void UpdateFreeformLayers(IekKvFenceMeshLayer * /*AFreeformLayer*/) {}
    virtual void RemoveFreeformLayers() {}
    // The solid layers of the scene, in scene order; empty without an object
    // manager.
    static std::vector<IekKvFenceMeshLayer *> FenceMeshLayers();
    // The scene has an object manager that is not deleting every object.
    static bool FenceMeshLayersInUse();
    virtual void UpdateSettings();

    // ---- what the scene shows ----
    // The wall mesh (one textured triangle mesh, elevations scaled by the
    // node's vertical scale), the handles, the labels and the outline.
    TekGLFreeform *GLFreeform() const { return FGLFreeform; }
    TGLDummyCube *GLHandles() const { return FGLHandles; }
    TGLDummyCube *GLLabels() const { return FGLLabels; }
    TGLLines *GLOutLines() const { return FGLOutLines; }
    int HandleCount() const { return FGLHandles->Count(); }
    TekKvFenceHandle *Handle(int AIndex) const;
    TekKvLabelTopSettings *LabelSettings() const { return FLabelSettings.get(); }
    void UpdateFreeform();
    void UpdateOutlines();
    void UpdateHandles();
    void UpdateLabels();
    void UpdateLabelPositions();
    void UpdateVerticalScale() override;
    void SetHidden(bool Value) override;
    void SetEnabled(bool Value) override;

    // ---- the wall texture ----
    // With an image: the wall is textured with it; with nullptr the texture
    // is switched off and its image released.
    void SetFenceBitmap(const QImage *AGraphic);
    // The wall texture's image; null when the wall is untextured.
    QImage FenceBitmap() const;
    bool DSGraphicInUse() const { return FDSGraphicInUse; }
    // The picture dataset applied to the wall (see RefreshData).
    bool LoadFenceBitmapFromDataset();
    bool RefreshData() override;
    void ReloadDatasets() override { RefreshData(); }
    void UpdateOnline() override;

    // ---- mouse ----
    virtual void FenceMouseDblClick(TGLBaseSceneObject *Sender);
    virtual void FenceMouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    virtual void FenceMouseUp(TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {}
    virtual void FenceMouseShowInfo(TGLBaseSceneObject *Sender);
    void HandleMouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    virtual void HandleMouseMove(TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y);
    virtual void HandleMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y);
    // Blanks again after the nodes of a blanking fence moved.
    void RefreshBlanking();
    bool Dragging() const { return FDragging; }
    bool HasMoved() const { return FHasMoved; }
    TShiftState MouseDownShift() const { return FMouseDownShift; }

    // ---- geometry ----
    double GetLengthFence() const;
    void GetPositionAt(double AFencePosition, double &AEasting, double &ANorthing) const;
    // The first segment with BeginOnFence <= position < EndOnFence; positions
    // at or past the end give the last segment, positions before the start the
    // first; nullptr without segments.
    TekKvFenceSegment *GetFenceSegmentAt(double AFencePosition) const;
    // The first segment, in order, near the point (see TekKvFenceSegment::GetFencePos).
    bool GetFenceSegmentAt(double AEasting, double ANorthing, double AMaxDist, TekKvFenceSegment *&ASegment,
                           TCoordDblXY &ACrossPoint, double &AFencePos) const;
    bool GetInterceptsSceneExtent() const;
    TqmCoords *GetPointData(bool ShowValueDialog, QString &GetPointDataInfo) override;
    TqmCoords *GetPointData()
    {
        QString info;
        return GetPointData(false, info);
    }
    void UpdateExtentObject() override;
    void SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent) override;

    // ---- exports ----
    // SpatiaLite text: "GeomFromText('POLYGON((x y,...,x y))', epsg)" closed
    // back to the first node with ACloseAsRegion and at least three nodes,
    // else "GeomFromText('LINESTRING(...)', epsg)" (a single node gives a
    // POINT, none an empty collection).
    QString GetGeometrySQL(bool ACloseAsRegion, int AEpsg) const;
    // "X;Y" then one line per node.
    void WriteFenceNodesCSV(const QString &AFileName) const;
    // A KML 2.2 placemark with the nodes as a line string, coordinates
    // converted from AFromEpsg to AToEpsg; UTF-8, the name escaped.
    void WriteFenceNodesKML(const QString &AFileName, int AFromEpsg, int AToEpsg) const;
    // Ask for a file and write it; false when cancelled.
    bool ExportFenceNodesDialogCSV();
    bool ExportFenceNodesDialogKML(int AFromEpsg, int AToEpsg);

    // ---- information ----
    virtual QString InfoText();
    virtual void ShowInfo();

    // ---- persistence ----
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    void AfterLoadObject() override;
    void SaveCacheFenceNodes();
    void SaveCacheFenceBitmap();
    void SetVisible(bool AValue) override;
    void TreeNodePostPaint(QPainter &Canvas, const QRect &Rect) override;

protected:
    // Registers the cache files of a fence (nodes, then the wall bitmap).
    void RegisterFenceCacheFiles();
    QString CacheFileShortName(int AIndex) const;

    bool FFenceClosed = false;
    double FTop = 100;
    double FBottom = -100;
    bool FFenceVisible = true;
    bool FHandlesVisible = false;
    double FHandlesSize = 1;
    bool FOutlineVisible = true;
    bool FHideCrossing = false;
    bool FBlankingActive = false;
    bool FBlankingActiveLoad = false;
    QString FGraphicDatasetName;
    TqmCoords FFenceNodes;
    std::vector<std::unique_ptr<TekKvFenceSegment>> FSegments;
    std::vector<IekKvFenceShape *> FShapes;
    bool FLoadingXML = false;
    bool FHiddenActive = false;
    bool FUpdatingExtent = false;
    std::unique_ptr<QObject> FBlankerObject;
    bool FDSGraphicInUse = true;
    std::unique_ptr<TekKvLabelTopSettings> FLabelSettings;
    // Scene children, in this order; freed with the fence.
    TekGLFreeform *FGLFreeform = nullptr;
    TGLDummyCube *FGLHandles = nullptr;
    TGLDummyCube *FGLLabels = nullptr;
    TGLLines *FGLOutLines = nullptr;
    // The drag of one handle.
    TekKvFenceHandle *FDraggedSphere = nullptr;
    osg::Vec3d FLastMouseWorldPosXZ;
    osg::Vec3d FLastMouseWorldPosXY;
    bool FLastAlt = false;
    bool FDragging = false;
    bool FOldOutlinesVisible = true;
    TShiftState FMouseDownShift;
    bool FHasMoved = false;

private:
    void BindMouse(TekGLMouseObject<TGLSphere> *AObject);
    void ResetSegmentsFromNodes();
};

// Set while a profile renders its backdrop off-screen: fences then skip their
// blanking and solid-layer work when their visibility changes.
bool ProfileBitmapRendering();
void SetProfileBitmapRendering(bool AValue);

// Registers the fence, profile and region classes with the scene's class registry.
// The node format of the fence caches: a count, then easting and northing of
// every node. SaveCacheCoords writes a whole cache file (tried again as the
// fence's other cache writes are); LoadCacheCoords reads one into ACoords
// (cleared first), checking the count against the bytes left. With
// AOldSingles, files of cache version 3 and older hold single precision.
void SaveCacheCoords(TekKvCacheFile *ACacheFile, const TqmCoords &ACoords);
void LoadCacheCoords(TekKvCacheFile *ACacheFile, TqmCoords &ACoords, bool AOldSingles = false);

void RegisterFenceKvObjectClasses();
