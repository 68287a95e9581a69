#pragma once
// Cylinder stacks: one scene object that shows many vertical stacks of
// coloured layers at map positions (the wells of a wells object are such
// stacks).
//
// Scale. A project can hold 10^5 stacks, so a stack is no scene node: the
// collection keeps its stacks in one array, their scene positions in a
// uniform grid of cells, and decides in one update pass per frame which
// stacks show nothing, an indicator or their detail (the same rule per stack
// as a per-stack render hook would apply). The layers of all stacks of one
// cell and level are drawn as one merged mesh, rebuilt only when a stack of
// the cell changed state. Picking a mesh maps the picked point back to the
// stack and layer under it.
//
// Depths are positive downwards from the stack top (its elevation); scene Y
// is elevation times the project's vertical scale.
#include "kvMetaTable.h"
#include "kvObject.h"
#include "kvSceneInterfaces.h"

#include "kvColor.h"
#include "kvErrors.h"
#include "kvLabels.h"
#include "kvShiftState.h"

#include <QDomElement>
#include <QHash>
#include <QString>
#include <QStringList>

#include <osg/Vec4f>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <algorithm>
#include <vector>

class TekKvCacheFile;
class TekKvDataset;
class TekKvCylinderStack;
class TekKvCylinderStacks;
class TekKvStackCellMesh;
struct TekStackCellArrays;
struct TFormatSettings;

// A modal input box (through the scene's user-interface service): false when
// cancelled or when nobody can be asked.
bool InputQuery(const QString &ACaption, const QString &APrompt, QString &AValue);

// ---- layer records ------------------------------------------------------------

class TekKvCylinderLayerInfo
{
public:
    // A record is made for its stack (a class of record may take what it
    // needs of it; the base keeps nothing).
    explicit TekKvCylinderLayerInfo(TekKvCylinderStack *) {}
    virtual ~TekKvCylinderLayerInfo() = default;
    TekKvCylinderLayerInfo(const TekKvCylinderLayerInfo &) = delete;
    TekKvCylinderLayerInfo &operator=(const TekKvCylinderLayerInfo &) = delete;

    // A national database holds millions of layers: the fields are packed
    // (no pointer back to the stack), so that a subclass's four-byte fields
    // follow without padding.
    float Top = 0;
    float Bottom = 0;
    TColor Color = 0;
    std::uint16_t LayerNumber = 0;
    bool Infinite = false;

    float Thickness() const { return Bottom - Top; }

    virtual void LoadXML(const QDomElement &LayerNode, QChar AXMLDecimalSep);
    virtual void SaveStream(TekKvCacheFile *ACacheFile) const;
    virtual void LoadStream(TekKvCacheFile *ACacheFile);
    // Text of the layer's depth label; none in the base.
    virtual QString GetLabelText() const { return QString(); }
    // Smallest number of bytes one record takes in a cache of that version.
    virtual int MinRecordSize(int AVersion) const;
};

// The layers of one stack. The records of a list live in blocks the list
// owns (a national database holds millions of layers: one allocation per
// layer would cost its header in memory and its own free when the stacks go);
// a reader that knows the count reserves it first and gets one block. While
// the records are the first block's, in order, they are reached through it;
// a second block or a sort that moves records makes an index of them.
// Records keep their place in memory until the list is cleared. The list is
// part of its stack (no allocation of its own); the class of its records is
// set by the stack's class.
class TekKvCylinderLayerInfos
{
public:
    TekKvCylinderLayerInfos() = default;
    ~TekKvCylinderLayerInfos();
    TekKvCylinderLayerInfos(const TekKvCylinderLayerInfos &) = delete;
    TekKvCylinderLayerInfos &operator=(const TekKvCylinderLayerInfos &) = delete;

    int Count() const { return FMore ? int(FMore->Items.size()) : FFirst.Used; }
    // Raises EKvError outside 0..Count()-1.
    TekKvCylinderLayerInfo *Items(int Index) const
    {
        if (Index < 0 || Index >= Count())
            throw kv::EKvError(QStringLiteral("No layer %1 of %2").arg(Index).arg(Count()));
        return FMore ? FMore->Items[size_t(Index)] : FFirst.At(Index);
    }
    TekKvCylinderLayerInfo *GetItem(int Index) const { return Items(Index); }
    TekKvCylinderLayerInfo *Last() const { return Count() == 0 ? nullptr : Items(Count() - 1); }
    // A new info of the list's record class for the stack, appended.
    TekKvCylinderLayerInfo *Add(TekKvCylinderStack *ACylinderStack) { return FMake(*this, ACylinderStack); }
    // The class of the records Add makes (TekKvCylinderLayerInfo unless the
    // stack's class sets its own before the first record).
    template <class T> void SetRecordClass() { FMake = &Make<T>; }
    void Clear();
    // Room for that many infos in all (a reader that knows the count).
    void Reserve(int ACount);
    // Stable sort by LayerNumber (neighbour swaps; equal numbers keep their order).
    void SortByLayerNumber();

private:
    // Makes an info of class T in the list's blocks and appends it (every
    // Add of one list makes the same class).
    template <class T> T *Emplace(TekKvCylinderStack *ACylinderStack)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t) && sizeof(T) % alignof(T) == 0);
        T *info = new (Room(sizeof(T))) T(ACylinderStack);
        if (FMore)
            FMore->Items.push_back(info);
        return info;
    }
    template <class T> static TekKvCylinderLayerInfo *Make(TekKvCylinderLayerInfos &AList, TekKvCylinderStack *AStack)
    {
        return AList.Emplace<T>(AStack);
    }

    struct TBlock
    {
        std::byte *Memory = nullptr;
        std::size_t ItemSize = 0;
        int Capacity = 0;
        int Used = 0;
        TekKvCylinderLayerInfo *At(int AIndex) const
        {
            return std::launder(reinterpret_cast<TekKvCylinderLayerInfo *>(Memory + size_t(AIndex) * ItemSize));
        }
    };
    // Memory for one more info of that size (a multiple of its alignment;
    // the caller constructs it).
    void *Room(std::size_t ASize);
    // The index of the records (from here on the order is its Items').
    void MakeIndex();
    static void FreeBlock(TBlock &ABlock);
    // A list with more than its first block, or sorted, indexes its records
    // (few lists do: the parts are made then).
    struct TMore
    {
        std::vector<TekKvCylinderLayerInfo *> Items; // the records in order
        std::vector<TBlock> Blocks;                  // the blocks after the first
    };
    TBlock FFirst;
    std::unique_ptr<TMore> FMore;
    int FPlanned = 0; // the count a reader reserved
    TekKvCylinderLayerInfo *(*FMake)(TekKvCylinderLayerInfos &, TekKvCylinderStack *) = &Make<TekKvCylinderLayerInfo>;
};

// ---- one stack -----------------------------------------------------------------

// What a stack shows at the moment (the parts the update pass built).
struct TekStackViewInfo;

struct TekStackDisplayState
{
    bool Indicator = false;
    bool Layers = false;      // the layer cylinders
    bool TopLabel = false;    // the label above the stack
    bool DepthLabels = false; // the layer labels
    // Farther from the camera than the collection's MaxDist: the stack keeps
    // its parts but none of them is drawn (nor picked).
    bool BeyondMaxDist = false;
};

// The part that carries a stack's sub-items (documents placed at the well).
// Stacks are no scene nodes, so the part is made only when sub-objects ask for
// the stacks' hosts or a cache holds items; its mouse events go to the stack.
class TekKvStackSubItemsHost : public TekKvObjectBase
{
public:
    TekKvStackSubItemsHost(TComponent *AOwner, TekKvCylinderStack *AStack);
    QString ClassName() const override { return QStringLiteral("TekKvStackSubItemsHost"); }
    TekKvCylinderStack *Stack() const { return FStack; }

    void SubI_MouseDblClick(TComponent *Sender) override;
    void SubI_MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void SubI_MouseMove(TShiftState Shift, int X, int Y) override;
    void SubI_MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void SubI_MouseShowInfo() override;

private:
    TekKvCylinderStack *FStack; // not owned; the stack owns this part
};

class TekKvCylinderStack
{
public:
    explicit TekKvCylinderStack(TekKvCylinderStacks *ACylinderStacks);
    virtual ~TekKvCylinderStack();
    TekKvCylinderStack(const TekKvCylinderStack &) = delete;
    TekKvCylinderStack &operator=(const TekKvCylinderStack &) = delete;

    TekKvCylinderStacks *CylinderStacks() const { return FCylinderStacks; }
    TekKvCylinderLayerInfos *CylinderLayerInfos() const { return &FCylinderLayerInfos; }

    QString IDStr() const { return FIDStr; }
    void SetIDStr(const QString &Value);
    double Easting() const { return FEasting; }
    void SetEasting(double Value);
    double Northing() const { return FNorthing; }
    void SetNorthing(double Value);
    // Top of the stack (world elevation).
    double Elevation() const { return FElevation; }
    void SetElevation(double Value);
    // The label above the stack. Most stacks are labelled with their ID
    // without its spaces: that label is not kept twice (a national database
    // has hundreds of thousands of wells).
    QString TopLabelText() const;
    void SetTopLabelText(const QString &Value);
    float OrigElevation() const { return FOrigElevation; }
    void SetOrigElevation(float Value) { FOrigElevation = Value; }
    QString IncExcRemark() const { return FIncExcRemark; }
    void SetIncExcRemark(const QString &Value) { FIncExcRemark = Value; }
    bool Disabled() const { return FDisabled; }
    void SetDisabled(bool Value) { FDisabled = Value; }
    bool NullElevation() const { return FNullElevation; }
    void SetNullElevation(bool Value) { FNullElevation = Value; }
    bool Fitted() const { return FFitted; }
    void SetFitted(bool Value) { FFitted = Value; }
    bool HideLabels() const { return FHideLabels; }
    // Drops the stack's detail (unless a project loads) so that it is built
    // again with or without labels.
    void SetHideLabels(bool Value);
    osg::Vec4f IncNormal() const { return FIncNormal; }
    void SetIncNormal(const osg::Vec4f &Value) { FIncNormal = Value; }
    float IncScale() const { return FIncScale; }
    float IncDirection() const { return FIncDirection; }
    void SetIncDirection(float Value) { FIncDirection = Value; }
    float IncAngle() const { return FIncAngle; }
    void SetIncAngle(float Value) { FIncAngle = Value; }
    // Blanking: a hidden stack is neither drawn nor decided on.
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Blanked() const { return FBlanked; }
    void SetBlanked(bool Value) { FBlanked = Value; }
    // Place among the collection's stacks; -1 outside a collection.
    int Index() const { return FIndex; }
    // Bottom of the last layer; 0 without layers.
    double Depth() const;
    // The scene axis of the stack (up, unit length) and the factor that turns
    // depths into scene lengths along it.
    osg::Vec3d AxisUp() const { return FAxisUp; }
    // The stack top in scene coordinates.
    osg::Vec3d StackScenePosition() const;

    const TekStackDisplayState &DisplayState() const { return FDisplay; }

    // ---- virtual operations ----
    virtual QString GetTopLabelText() { return TopLabelText(); }
    virtual void LoadXML(const QDomElement &WellNode, QChar AXMLDecimalSep);
    virtual void SaveStream(TekKvCacheFile *ACacheFile);
    virtual void LoadStream(TekKvCacheFile *ACacheFile);
    // Smallest number of bytes one record takes in a cache of that version.
    virtual int MinRecordSize(int AVersion) const;
    virtual void ShowInfo() {}
    virtual void ShowInfoLayer(int LayerIndex) {}
    virtual QString GetMetaTableKey() { return FIDStr; }
    virtual void UpdateColors();
    virtual void UpdateVerticalScale();
    // Parts that subclasses add to the detail (screens, water levels) under
    // DetailNode(); true when anything was made.
    virtual bool DetailExtrasOn() { return false; }
    virtual void DetailExtrasOff() {}
    // Once per frame for a stack that has a detail node: AHorizontalDistance
    // is the camera's horizontal distance from the stack.
    virtual void DetailFrame(double AHorizontalDistance, const TekStackViewInfo &AView) {}
    // Hooks of the labels' mouse events.
    virtual void StackMouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) {}
    virtual void StackMouseMove(TShiftState Shift, int X, int Y) {}

    // ---- operations ----
    TekKvCylinderLayerInfo *GetLayerFromDepth(double ADepth) const;
    TekKvCylinderLayerInfo *GetLayer(double AElevation) const;
    void UpdateIndicator() {} // the indicator always spans first top to last bottom when drawn
    void UpdateInfiniteLayer();
    void UpdateLayerOrder() { FCylinderLayerInfos.SortByLayerNumber(); }
    // Modal remark dialog (an input box) for the data-use remark.
    void ShowIncExcEditor();

    // The scene node that holds the stack's labels and extra parts while it
    // shows detail (at the stack top); made on first use, nil otherwise.
    TGLDummyCube *DetailNode() const { return FDetailNode; }
    TGLDummyCube *EnsureDetailNode();
    TekKvLabelTop *TopLabel() const { return FTopLabel; }
    TGLDummyCube *LayerLabels() const { return FLayerLabels; }
    void LabelMouseDblClick();
    void LabelMouseDown(TShiftState Shift);

    // The part that carries the stack's sub-items: made when ACreate is set,
    // nil otherwise until then.
    TekKvStackSubItemsHost *SubItemsHost(bool ACreate = false);
    // Number of sub-items the stack carries.
    int SubItemCount() const;
    // Drops the part when it carries no sub-items.
    void FreeEmptySubItemsHost();

    // The part builders of the level of detail (true when anything was built).
    bool SetVisible_Detail_On();
    void SetVisible_Detail_Off();
    void SetVisible_Indicator_On();
    void SetVisible_Indicator_Off();

protected:
    // The class of the stack's layer records (constructors only).
    template <class T> void SetLayerRecordClass() { FCylinderLayerInfos.SetRecordClass<T>(); }
    // The object part of a record: ID, position, sub-item count.
    void SaveObjectBase(TekKvCacheFile *ACacheFile) const;
    void LoadObjectBase(TekKvCacheFile *ACacheFile);

private:
    friend class TekKvCylinderStacks;
    void CellChanged();
    // The stack changed outside the frame's decision: the next frame decides
    // it again whatever its distance and direction.
    void DecisionChanged();
    void FreeLabels();
    void FreeDetailNode();
    void SetBeyondMaxDist(bool Value);

    TekKvCylinderStacks *FCylinderStacks;
    mutable TekKvCylinderLayerInfos FCylinderLayerInfos;
    QString FIDStr;
    double FEasting = 0;
    double FNorthing = 0;
    double FElevation = 0;
    QString FTopLabelText;
    float FOrigElevation = 0;
    QString FIncExcRemark;
    bool FDisabled = false;
    bool FNullElevation = false;
    bool FFitted = false;
    bool FHideLabels = false;
    bool FTopLabelIsID = false; // the label is the ID without its spaces (FTopLabelText stays empty)
    bool FVisible = true;
    bool FBlanked = false;
    osg::Vec4f FIncNormal{0, 1, 0, 0};
    float FIncScale = 1;
    float FIncDirection = 0;
    float FIncAngle = 0;
    osg::Vec3d FAxisUp{0, 1, 0};
    int FIndex = -1;
    int FCell = -1;
    int FSlot = -1; // place in the collection's per-frame arrays (cell order)
    TekStackDisplayState FDisplay;
    TGLDummyCube *FDetailNode = nullptr;             // child of the collection's GLStacks
    TekKvLabelTop *FTopLabel = nullptr;              // child of FDetailNode
    TGLDummyCube *FLayerLabels = nullptr;            // child of FDetailNode, holds the depth labels
    TekKvStackSubItemsHost *FSubItemsHost = nullptr; // child of the collection's GLStacks
    TShiftState FMouseDownShift;
};

// ---- meta table rows ---------------------------------------------------------

class TekMetaTableItemCylinderStack : public TekMetaTableItem
{
public:
    double Easting = 0;
    double Northing = 0;
    bool Disabled = false;
    QString Remark;

    QString InitFromStr(const QString &AStr, QStringList &AStrs, const TFormatSettings &AFS) override;
    void SaveStream(TekKvCacheFile *ACacheFile) override;
    void LoadStream(TekKvCacheFile *ACacheFile) override;
};

// ---- the view of one frame ---------------------------------------------------

struct TekStackViewInfo
{
    osg::Vec3d CameraPosition; // scene coordinates
    double Heading = 0;        // compass direction the camera looks to, degrees
    // Nothing is decided while navigating, while a project loads or for a
    // frame of another viewer: the stacks keep their parts.
    bool Skip = false;
};

// The side of the camera a point lies on, by the rule of the level of detail:
// the camera's heading against the compass bearing of the point,
// |AngleDifference (heading, 360 - AzimuthDeg (dx, dz))| < 90, with dx, dz the
// camera's scene X and Z less the point's. Made once per frame; the test
// gives the rule's answer exactly, in most cases without the angle.
class TekStackViewSide
{
public:
    explicit TekStackViewSide(double AHeading);
    // ADistance: the length of (ADx, ADz).
    bool InFront(double ADx, double ADz, double ADistance) const
    {
        if (FQuick && ADx != 0) {
            const double side = ADz * FCos - ADx * FSin, margin = 1e-9 * ADistance;
            if (side > margin)
                return true;
            if (side < -margin)
                return false;
        }
        return InFrontByAngle(ADx, ADz);
    }
    bool InFrontByAngle(double ADx, double ADz) const;

private:
    double FHeading, FCos = 1, FSin = 0;
    bool FQuick;
};

// ---- the collection -----------------------------------------------------------

// Whether a point lies within ARadius of the polyline: of a segment between
// its ends, or of a vertex (the two end vertices only with rounded ends).
bool KvPointNearPolyline(double AX, double AY, const TqmCoords &APolyline, double ARadius, bool ARoundedEnds);

class TekKvCylinderStacks : public TekKvObject, public IekKvMetaTable, public IekKvLocatable
{
public:
    explicit TekKvCylinderStacks(TComponent *AOwner = nullptr);
    ~TekKvCylinderStacks() override;
    QString ClassName() const override { return QStringLiteral("TekKvCylinderStacks"); }

    // ---- settings ----
    int Slices = 6;
    double Radius = 5.0;
    double MaxDist = 5000.0;
    double LayersDist = 2000.0;
    int ShowEvery = 1;
    bool ShowAllClose = true;
    TColor IndicatorColor = TColor(0x808080);
    QString FitToSurfaceName;
    bool FitToSurface = false;
    bool FitToSurfaceOnlyNull = false;
    bool IncActive = false;
    int ProWidth = 6;
    int ProShowEvery = 1;
    bool ProLayersOutline = false;
    bool ProModelsOutline = false;
    bool ProLabelID = false;
    int ProLabelIDHeight = -11;
    int ProLabelIDOffset = 0;
    bool ProLabelLayer = false;
    int ProLabelLayerHeight = -11;
    int ProLabelLayerOffset = 2;
    bool ProLabelProj = false;
    int ProLabelProjHeight = -11;
    int ProLabelProjOffset = 10;
    double ProOpacity = 1.0;
    int ProAttribOffset = 0;

    double InifiniteThickness() const { return FInfiniteThickness; }
    void SetInifiniteThickness(double Value) { FInfiniteThickness = Value; }
    // ShowEvery as the modulo test uses it (at least 1).
    int ShowEveryValid() const { return ShowEvery < 1 ? 1 : ShowEvery; }

    TekKvLabelTopSettings *LabelTopSettings() { return &FLabelTopSettings; }
    TekKvLabelDepthSettings *LabelLayerSettings() { return &FLabelLayerSettings; }
    TekMetaTable *MetaTable() { return FMetaTable.get(); }
    TGLDummyCube *GLStacks() const { return FGLStacks; }
    // The common material of all layer cylinders.
    TGLMaterial &StacksMaterial() { return FStacksMaterial; }
    bool HasVisibleLabels3D() const { return FLabelTopSettings.Visible || FLabelLayerSettings.Visible; }
    bool HasVisibleLabelsPro() const { return ProLabelID || ProLabelLayer || ProLabelProj; }

    // ---- the stacks ----
    int StackCount() const { return int(FStacks.size()); }
    TekKvCylinderStack *Stacks(int Index) const { return FStacks.at(size_t(Index)).get(); }
    // Appends a stack (the collection owns it).
    TekKvCylinderStack *AddStack(std::unique_ptr<TekKvCylinderStack> AStack);

    // ---- virtual operations ----
    virtual QString GetDatasetName() { return FDSStacks->DatasetName; }
    // The interpolation settings as read with the project and written back
    // with it (the interpolation tools read and replace them).
    QDomDocument &InterpolationDoc() { return FInterpolationDoc; }
    virtual void SetDatasetName(const QString &Value) { FDSStacks->DatasetName = Value; }
    virtual std::unique_ptr<TekKvCylinderStack> CreateStack();
    virtual void Clear();
    virtual void UpdateInclination() {}
    virtual void UpdateSettings();
    virtual void UpdateCommonMaterial();
    virtual void UpdateColors();
    // Radius of a layer cylinder at a depth below the stack top (mesh builds
    // may call it from several threads at once).
    virtual float LayerRadiusAt(float ADepth) const { return float(Radius); }

    // ---- TekKvObject ----
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvObject::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void UpdateVerticalScale() override;
    bool GetBlankable() override { return true; }
    bool GetBlankIDsAvailable() override { return true; }
    void SaveCache() override;
    void LoadCache() override;
    void AfterLoadObject() override;
    void AfterLoadProject() override;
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
    // Sub-objects: every stack is a host of sub-items, found by its ID.
    void SubO_ClearItems() override;
    void SubO_GetItemHosts(TekSubItemsHosts *ASubItemsHosts) override;
    void SubO_AssignSubObjects(TekSubObjects *ASubObjects) override;
    void SubO_DeletingObject(std::uint16_t ASubObjectID) override;

    // ---- IekKvMetaTable ----
    void UpdateMetaTable() override;
    void UpdateFromMetaTable() override;
    TekMetaTableItem *CreateMetaTableItem() override { return new TekMetaTableItemCylinderStack; }

    // ---- display ----
    void UpdateCommonSettings();
    void UpdateIndicators() {}
    void UpdateInfiniteLayer();
    // One frame's decision for every stack near the camera (and for those that
    // still show something), then the rebuild of the changed cells' meshes.
    void UpdateLevelOfDetail(const TekStackViewInfo &AView);
    // The view of the frame drawn now: the main viewer's camera, or Skip.
    TekStackViewInfo CurrentViewInfo() const;
    // The decision only (no meshes); what UpdateLevelOfDetail runs first.
    void DecideLevelOfDetail(const TekStackViewInfo &AView);
    // Rebuilds the meshes of the cells whose stacks changed state.
    void UpdateMeshes();
    // The same for the cells marked first, as far as they hold AMaxStacks
    // stacks (at least one cell); the others stay marked.
    void UpdateMeshes(std::size_t AMaxStacks);
    // Rebuilds every mesh (settings, colours, scale changed).
    void InvalidateMeshes();
    // Number of stacks the last decision looked at.
    int LastDecisionVisits() const { return FLastVisits; }
    // The stack and layer whose drawn cylinder holds the scene point (the
    // layer -1 for a point on an indicator); false when none.
    bool FindLayerAt(const osg::Vec3d &AScenePoint, int &AStackIndex, int &ALayerIndex) const;
    // Information of the stack and layer at a picked scene point.
    void ShowInfoAt(const osg::Vec3d &AScenePoint);
    int CellMeshCount() const { return int(FCellMeshes.size()); }
    // Vertices of all meshes built now (for measurements).
    std::size_t MeshVertexCount() const;

    // ---- fitting, lookup ----
    void UpdateFit();
    TekKvCylinderStack *GetCylinderStack(const QString &AIDStr, bool ATrim) const;
    void LocateStackDlg() override;
    // The fit surface; found by display name (ignoring case) among the objects
    // that offer elevations. Overridable for callers without an object manager.
    std::function<IekKvElevationSurface *(const QString &)> FindFitSurface;

    // ---- report ----
    // The CSV report of all stacks; fields holding ";" or quotes are quoted.
    void WriteReport(const QString &AFileName) const;
    void ExportReportDialog();

    // ---- caches ----
    static QString MetaTableCacheName() { return QStringLiteral("CYL_MetaTable.kvdat"); }
    void SaveStacksStream(TekKvCacheFile *ACacheFile);
    // Reads a stacks cache; counts are checked against the bytes left.
    void LoadStacksStream(TekKvCacheFile *ACacheFile);

protected:
    // Makes a stack known to the grid and the display (after it was appended).
    void StackAdded(TekKvCylinderStack *AStack);
    // For collections read from a dataset (wells, 1D models): the online state
    // and colour of ADataset (none: offline, unless no dataset is named).
    void UpdateOnlineFromDataset(TekKvDataset *ADataset);
    // Enabled from the cache: the displays are brought up to date (a
    // collection's own override adds its parts after these); disabled, the
    // collection is emptied.
    void ClearWhenDisabled() override;
    void AfterEnabledFromCache() override;
    void MarkGridDirty() { FGridDirty = true; }
    std::unique_ptr<TekDatasetHandle> FDSStacks;

private:
    friend class TekKvCylinderStack;
    friend class TekKvStackCellMesh;
    struct TCell
    {
        std::vector<int> Stacks;
        int First = 0; // slot of the first of Stacks
        bool Dirty = true;
        TekKvStackCellMesh *Mesh = nullptr; // child of GLStacks
    };
    // The collection settings the decision reads; a change of any of them
    // makes the next frame decide every stack it looks at.
    struct TDecisionSettings
    {
        double MaxDist = 0, LayersDist = 0;
        int ShowEvery = 0;
        bool ShowAllClose = false, TopLabels = false, DepthLabels = false;
        int ProAttribOffset = 0;
        double FalseEasting = 0, FalseNorthing = 0;
        bool operator==(const TDecisionSettings &) const = default;
    };
    struct TDecisionFrame;
    void RecordView(const TRenderContextInfo &rci);
    void InstallUpdatePass();
    void RebuildGrid();
    // The group of the meshes bounds every stack, drawn or not, so that the
    // cull pass visits it (and takes the view) wherever a stack may show.
    void UpdateStacksBound();
    // False when the stack's detail waits for a later frame (it shows its
    // indicator meanwhile).
    bool DecideStack(TekKvCylinderStack *AStack, std::uint8_t AClass, double ADistance, const TekStackViewInfo &AView);
    void DecideSlot(int ASlot, const TDecisionFrame &AFrame);
    void SyncDecisionSettings();
    void UpdateSlotPositions();
    void InvalidateDecision(int ASlot);
    void BuildCellMesh(int ACell);
    void ComputeCellArrays(int ACell, TekStackCellArrays &AArrays) const;
    void ReserveCellArrays(int ACell, TekStackCellArrays &AArrays) const;
    void FillCellArrays(int ACell, TekStackCellArrays &AArrays) const;
    void AttachCellMesh(int ACell, TekStackCellArrays &AArrays);
    osg::Vec3d StackScenePosition(const TekKvCylinderStack *AStack) const;
    void MarkCellDirty(int ACell);

    double FInfiniteThickness = 5.0;
    TekKvLabelTopSettings FLabelTopSettings;
    TekKvLabelDepthSettings FLabelLayerSettings;
    std::unique_ptr<TekMetaTable> FMetaTable;
    TGLDummyCube *FGLStacks = nullptr; // child of this object
    TGLMaterial FStacksMaterial;
    QDomDocument FInterpolationDoc; // the interpolation settings, kept as read
    std::vector<std::unique_ptr<TekKvCylinderStack>> FStacks;

    // The grid over the stacks' scene X/Z.
    bool FGridDirty = true;
    double FCellSize = 1;
    int FPickCells = 1; // cells a pick looks at around the picked point's cell
    double FGridMinX = 0, FGridMinZ = 0;
    int FGridNX = 0, FGridNZ = 0;
    std::vector<TCell> FCells;
    std::vector<TekKvStackCellMesh *> FCellMeshes;
    std::vector<int> FDirtyCells; // cells marked Dirty, in the order they were marked
    // Per stack in cell order (a slot): scene X and Z, the stack's index, the
    // distance class of its last decision (distance bands and the side of the
    // camera; undecided after a change outside the decision), what it showed
    // then and the frame it was last looked at. Only a stack whose class
    // changed is decided again: the rule gives the same parts for the same
    // class.
    std::vector<double> FSlotX, FSlotZ;
    std::vector<int> FSlotStack;
    std::vector<std::uint8_t> FSlotClass, FSlotFlags;
    std::vector<std::uint32_t> FSlotVisit;
    TDecisionSettings FDecisionSettings;
    std::vector<int> FActive, FActiveNext; // slots that show something
    std::uint32_t FFrame = 0;
    int FLastVisits = 0;
    // The stacks a frame may still build the detail of, and whether one waits.
    int FDetailBudget = 0;
    bool FDetailWaits = false;
    TekStackViewInfo FRecordedView;
    TekStackViewInfo FLastDecidedView; // the view of the last frame decided
    bool FViewDecided = false, FViewMoved = false;
    bool FViewRecorded = false;
    bool FUpdatingExtent = false;
};

// The stack and layer under the last pick of a stacks mesh (the viewer's
// picked object); the layer is -1 on an indicator. Nil when the object is no
// stacks mesh or its picked point lies on no stack.
TekKvCylinderStack *PickedCylinderStack(TGLBaseSceneObject *APicked, int &ALayerIndex);

// Registers the classes of this library with the scene's class registry.
void RegisterStacksKvObjectClasses();
