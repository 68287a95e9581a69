#pragma once
// Voxel model: axis-aligned boxes (voxels) with an ID, a centre, three sizes and
// attribute values, stored as records of an in-memory table and indexed by an
// octree for spatial queries.
//
// Stores kept in step: the record in ClientDataset(), the TqmVoxel in VoxelDict()
// and the octree (RootNode()). The table is the persistent truth; the voxels and
// the tree can always be rebuilt from it (UpdateVoxels, UpdateTree).
//
// Tree membership: a voxel is the own voxel of the leaf whose half-open box holds
// its centre and is in the overlap list of every other leaf that its tree box
// overlaps. The tree box is the voxel's box shrunk by 0.01 on every side, or by a
// quarter of its size on an axis thinner than 0.04, so thin voxels stay in the tree
// (TreeExtent). Leaves stop splitting at depth MaxTreeDepth, so voxels with the
// same centre cannot make splitting run away.
//
// Query names: C queries test voxel centres (own voxels), V queries test voxel
// boxes (own and overlapping voxels). Query results go into a non-owning
// TqmVoxelDict, so no voxel is returned twice and voxels with ID 0 never.
#include "kvErrors.h"
#include "qmTypes.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dataset/kvClientDataSet.h"

class QDomDocument;
class QDomElement;
class QObject;
class TqmVoxels;
class TqmVoxel;
class TqmVoxelOctreeNode;

enum class TVoxlationMethod : std::uint8_t { ovmNone = 0, ovmFill = 1, ovmSplit = 2 };

// Parameters of voxelation and joining.
class TqmVoxParams
{
public:
    double LodMaxHori() const { return FLodMaxHori; }
    void SetLodMaxHori(double v) { FLodMaxHori = v; }
    double LodMaxVert() const { return FLodMaxVert; }
    void SetLodMaxVert(double v) { FLodMaxVert = v; }
    TVoxlationMethod VoxMethod() const { return FVoxMethod; }
    void SetVoxMethod(TVoxlationMethod v) { FVoxMethod = v; }
    bool JoinNodes() const { return FJoinNodes; }
    void SetJoinNodes(bool v) { FJoinNodes = v; }
    bool JoinVoxels() const { return FJoinVoxels; }
    void SetJoinVoxels(bool v) { FJoinVoxels = v; }
    double Tolerance() const { return FTolerance; }
    void SetTolerance(double v) { FTolerance = v; }
    QString Parameter() const { return FParameter; }
    void SetParameter(const QString &v) { FParameter = v; }

    // Copies all seven values (nullptr: nothing).
    void Assign(const TqmVoxParams *ASource);
    // Children of ANode (nothing when ANode is null).
    void SaveXML(QDomDocument &AXMLDocument, QDomElement ANode) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ANode, QChar AXMLDecimalSep);

private:
    double FLodMaxHori = 25.0;
    double FLodMaxVert = 1.0;
    TVoxlationMethod FVoxMethod = TVoxlationMethod::ovmSplit;
    bool FJoinNodes = false;
    bool FJoinVoxels = false;
    double FTolerance = 0.01;
    QString FParameter;
};

// One attribute assignment for new or selected voxels.
struct TqmVoxelFieldValue
{
    QString FieldName;
    QVariant FieldValue;                    // starts as null
    const TDataSet *FieldDataSet = nullptr; // the data set of Field, when set
    int Field = -1;                         // field index in FieldDataSet; -1: none
};

class TqmVoxelFieldValues
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TqmVoxelFieldValue &Items(int i) { return FItems[static_cast<std::size_t>(i)]; }
    const TqmVoxelFieldValue &Items(int i) const { return FItems[static_cast<std::size_t>(i)]; }
    TqmVoxelFieldValue &Add(const QString &AFieldName, const QVariant &AValue = QVariant());
    void Clear() { FItems.clear(); }

private:
    std::vector<TqmVoxelFieldValue> FItems;
};

// Fired after a field of the voxel's record was written (sender, field index).
using TFieldChangeEvent = std::function<void(TqmVoxel *, int AField)>;

// Notifications of a voxel to the scene layer. One set is usually shared by all
// voxels of a model; the voxel keeps a pointer (not owned).
struct TqmVoxelEvents
{
    std::function<void(TqmVoxel *)> OnDestroy;
    std::function<void(TqmVoxel *)> OnSelect;
    std::function<void(TqmVoxel *)> OnUnSelect;
    TFieldChangeEvent OnFieldChange;
};

class TqmVoxel
{
public:
    explicit TqmVoxel(TqmVoxels *AVoxels);
    ~TqmVoxel();
    TqmVoxel(const TqmVoxel &) = delete;
    TqmVoxel &operator=(const TqmVoxel &) = delete;

    TqmVoxels *Voxels() const { return FVoxels; }
    TqmVoxelOctreeNode *OctreeNode() const { return FOctreeNode; }
    void SetOctreeNode(TqmVoxelOctreeNode *ANode) { FOctreeNode = ANode; }
    void *Tag() const { return FTag; }
    void SetTag(void *ATag) { FTag = ATag; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    std::uint32_t ID() const { return FID; }
    void SetID(std::uint32_t AID) { FID = AID; }
    const TqmExtent &Extent() const { return FExtent; }
    TqmExtent &Extent() { return FExtent; }
    double X() const { return FExtent.MidX(); }
    double Y() const { return FExtent.MidY(); }
    double Z() const { return FExtent.MidZ(); }
    double DX() const { return FExtent.Width(); }
    double DY() const { return FExtent.Height(); }
    double DZ() const { return FExtent.Depth(); }
    const TqmVoxelEvents *Events() const { return FEvents; }
    void SetEvents(const TqmVoxelEvents *AEvents) { FEvents = AEvents; }

    void InitExtent(double AX, double AY, double AZ, double ADX, double ADY, double ADZ);
    void MoveTo(double AX, double AY, double AZ);
    // Reads ID, centre and sizes from the current record of the owner's table.
    void UpdateFromData();
    // After a field of the voxel's record was written: re-reads the voxel when the
    // field is X, Y or Z, then fires OnFieldChange.
    void FieldUpdated(int AField);

    // Overlap-list entries held by the tree for this voxel (kept by the octree).
    int OverlapEntries() const { return FOverlapEntries; }

private:
    friend class TqmVoxels;
    friend class TqmVoxelOctreeNode;
    TqmExtent FExtent;
    TqmVoxels *FVoxels = nullptr;
    TqmVoxelOctreeNode *FOctreeNode = nullptr;
    void *FTag = nullptr;
    const TqmVoxelEvents *FEvents = nullptr;
    std::uint32_t FID = 0;
    std::int32_t FOverlapEntries = 0;
    bool FSelected = false;
};

// Ordered list of voxels, owning them or not. Removals leave a gap that is closed
// on the next indexed access, so removing many voxels one by one stays linear.
class TqmVoxelList
{
public:
    explicit TqmVoxelList(bool AOwnsObjects = false);
    virtual ~TqmVoxelList();
    TqmVoxelList(const TqmVoxelList &) = delete;
    TqmVoxelList &operator=(const TqmVoxelList &) = delete;

    bool OwnsObjects() const { return FOwnsObjects; }
    int Count() const;
    TqmVoxel *Items(int AIndex) const;
    TqmVoxel *operator[](int AIndex) const { return Items(AIndex); }
    // Appends; returns the index.
    virtual int Add(TqmVoxel *AVoxel);
    virtual void Delete(int AIndex);
    // Removes the voxel (AIndex -1: looked up); frees it when owning.
    virtual void Delete(TqmVoxel *AVoxel, int AIndex);
    void Remove(TqmVoxel *AVoxel) { Delete(AVoxel, -1); }
    virtual void Clear();
    int IndexOf(TqmVoxel *AVoxel) const;
    bool Contains(TqmVoxel *AVoxel) const;
    // Visits the voxels in order without closing gaps (no index changes).
    template <typename F> void ForEach(F AFunc) const
    {
        for (TqmVoxel *v : FItems)
            if (v)
                AFunc(v);
    }

    bool IsSelectingAll() const { return FIsSelectingAll; }
    bool IsUnselectingAll() const { return FIsUnselectingAll; }
    int SelectedCount() const;
    double Volume() const;
    void GetExtent(TqmExtent &AExtentC, TqmExtent &AExtentV) const;
    std::vector<std::uint32_t> GetIDs() const;
    void SelectAll();
    void UnSelectAll();
    void InverseSelection();

protected:
    // Physical position of a voxel in FItems, or -1.
    virtual std::int64_t FindPhysical(TqmVoxel *AVoxel) const;
    // Called after gaps were closed (positions changed).
    virtual void Compacted() const {}
    void Compact() const;
    void RemoveAt(std::size_t APhysical);

    mutable std::vector<TqmVoxel *> FItems;
    mutable std::size_t FGaps = 0;

private:
    mutable std::unique_ptr<kv::TIntHashMap> FPositions; // pointer -> position, made on demand
    bool FOwnsObjects;
    bool FIsSelectingAll = false;
    bool FIsUnselectingAll = false;
};

// The list plus a dictionary from the voxel ID to the voxel.
class TqmVoxelDict : public TqmVoxelList
{
public:
    explicit TqmVoxelDict(bool AOwnsObjects = false);
    ~TqmVoxelDict() override;

    // -1 and nothing added when the ID is 0 or already present.
    int Add(TqmVoxel *AVoxel) override;
    void Delete(int AIndex) override;
    void Delete(TqmVoxel *AVoxel, int AIndex) override;
    void Clear() override;
    bool GetVoxel(std::uint32_t AID, TqmVoxel *&AVoxel) const;
    TqmVoxel *GetVoxel(std::uint32_t AID) const;
    bool ContainsVoxel(std::uint32_t AID) const;
    void SelectVoxels(const std::vector<std::uint32_t> &AIDs);

protected:
    std::int64_t FindPhysical(TqmVoxel *AVoxel) const override;
    void Compacted() const override;

private:
    mutable kv::TIntHashMap FDict; // ID -> physical position
};

// A small list of voxels held by an octree node.
class TqmVoxelNodeList
{
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TqmVoxel *Items(int i) const { return FItems[static_cast<std::size_t>(i)]; }
    TqmVoxel *operator[](int i) const { return Items(i); }
    int Add(TqmVoxel *AVoxel)
    {
        FItems.push_back(AVoxel);
        return Count() - 1;
    }
    void Delete(int i) { FItems.erase(FItems.begin() + i); }
    // Removes the last occurrence; true when found.
    bool Remove(TqmVoxel *AVoxel);
    int IndexOf(TqmVoxel *AVoxel) const;
    void Clear()
    {
        FItems.clear();
        std::vector<TqmVoxel *>().swap(FItems);
    }
    bool IsEmpty() const { return FItems.empty(); }
    const std::vector<TqmVoxel *> &Vector() const { return FItems; }

private:
    std::vector<TqmVoxel *> FItems;
};

struct TqmVoxelNodeEvents
{
    std::function<void(TqmVoxelOctreeNode *)> OnDestroy;
    std::function<void(TqmVoxelOctreeNode *)> OnSelect;
    std::function<void(TqmVoxelOctreeNode *)> OnUnSelect;
};

class TqmVoxelOctreeNode
{
public:
    TqmVoxelOctreeNode() = default;
    TqmVoxelOctreeNode(TqmVoxels *AVoxelOctree, TqmVoxelOctreeNode *AParentNode, std::uint16_t ADepth);
    ~TqmVoxelOctreeNode();
    TqmVoxelOctreeNode(const TqmVoxelOctreeNode &) = delete;
    TqmVoxelOctreeNode &operator=(const TqmVoxelOctreeNode &) = delete;

    // Children: none (a leaf) or 8.
    int Count() const { return FChildren ? 8 : 0; }
    bool IsLeaf() const { return !FChildren; }
    TqmVoxelOctreeNode *Items(int i) const { return &FChildren[static_cast<std::size_t>(i)]; }
    TqmVoxels *VoxelOctree() const { return FVoxelOctree; }
    TqmVoxelOctreeNode *ParentNode() const { return FParentNode; }
    const TqmExtent &Extent() const { return FExtent; }
    TqmExtent &Extent() { return FExtent; }
    TqmVoxelNodeList &VoxelList() { return FVoxelList; }
    const TqmVoxelNodeList &VoxelList() const { return FVoxelList; }
    TqmVoxelNodeList &VoxelListOL() { return FVoxelListOL; }
    const TqmVoxelNodeList &VoxelListOL() const { return FVoxelListOL; }
    void *Tag() const { return FTag; }
    void SetTag(void *ATag) { FTag = ATag; }
    std::uint16_t Depth() const { return FDepth; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool AValue);
    const TqmVoxelNodeEvents *Events() const { return FEvents; }
    void SetEvents(const TqmVoxelNodeEvents *AEvents) { FEvents = AEvents; }
    // Children / descendants whose overlap list is not empty.
    int ActiveNodes() const;
    int ActiveNodesRecursive() const;

    bool CanSplit(double ALodMaxHori, double ALodMaxVert) const;
    // Creates the 8 children and hands the voxels down.
    void Split();
    // Frees the children (the node becomes a leaf); their voxels lose their leaf.
    void FreeChildren();

private:
    friend class TqmVoxels;
    void Init(TqmVoxels *AVoxelOctree, TqmVoxelOctreeNode *AParentNode, std::uint16_t ADepth);

    TqmExtent FExtent;
    TqmVoxelNodeList FVoxelList;
    TqmVoxelNodeList FVoxelListOL;
    std::unique_ptr<TqmVoxelOctreeNode[]> FChildren;
    TqmVoxels *FVoxelOctree = nullptr;
    TqmVoxelOctreeNode *FParentNode = nullptr;
    void *FTag = nullptr;
    const TqmVoxelNodeEvents *FEvents = nullptr;
    std::uint16_t FDepth = 0;
    bool FSelected = false;
};

class TqmVoxelOctreeNodes
{
public:
    explicit TqmVoxelOctreeNodes(bool AOwnsObjects = false) { (void)AOwnsObjects; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TqmVoxelOctreeNode *Items(int i) const { return FItems[static_cast<std::size_t>(i)]; }
    TqmVoxelOctreeNode *operator[](int i) const { return Items(i); }
    TqmVoxelOctreeNode *Last() const { return FItems.empty() ? nullptr : FItems.back(); }
    int Add(TqmVoxelOctreeNode *ANode)
    {
        FItems.push_back(ANode);
        return Count() - 1;
    }
    void Clear() { FItems.clear(); }

private:
    std::vector<TqmVoxelOctreeNode *> FItems;
};

class TqmVoxels
{
public:
    using TVoxelEvent = std::function<void(TqmVoxel *)>;
    using TNodeEvent = std::function<void(TqmVoxelOctreeNode *)>;
    using TStatusTextEvent = std::function<void(TqmVoxels *ASender, const QString &AText)>;
    using TGetNextIDEvent = std::function<void(TqmVoxels *ASender, std::uint32_t &AID)>;
    using TPointInsideEvent = std::function<void(double AX, double AY, double AZ, bool &AInside)>;
    using TExtentIntersectsEvent = std::function<void(const TqmExtent &AExtent, bool &AIntersects)>;
    using TExtentOverlapAllEvent = std::function<void(const TqmExtent &AExtent, bool &AOverlapAll, bool &AIntersects)>;
    using TExtentIsVoidEvent1 = std::function<void(const TqmExtent &AExtent, bool &AIsVoid)>;
    using TExtentIsVoidEvent2 = std::function<void(const TqmExtent &AExtent, bool &AIsVoid, bool &AIsPartlyVoid)>;
    using TNotifyEvent = std::function<void(TqmVoxels *ASender)>;
    // Answers a Yes/No warning; true for Yes. Without one the answer is No.
    using TConfirmEvent = std::function<bool(const QString &AText)>;

    // Leaves below this depth are not split further.
    static constexpr std::uint16_t MaxTreeDepth = 40;

    explicit TqmVoxels(void *AOwner = nullptr);
    ~TqmVoxels();
    TqmVoxels(const TqmVoxels &) = delete;
    TqmVoxels &operator=(const TqmVoxels &) = delete;

    // ---- properties ----
    TqmVoxelDict &VoxelDict() { return FVoxelDict; }
    const TqmVoxelDict &VoxelDict() const { return FVoxelDict; }
    TqmVoxelDict &VoxelDictSelected() { return FVoxelDictSelected; }
    const TqmExtent &VoxelExtentC() const { return FVoxelExtentC; }
    const TqmExtent &VoxelExtentV() const { return FVoxelExtentV; }
    const TqmExtent &RootExtent() const { return FRootExtent; }
    TqmVoxelOctreeNode *RootNode() const { return FRootNode.get(); }
    TqmVoxelFieldValues &NewVoxelFieldValues() { return FNewVoxelFieldValues; }
    int MaxVoxelCount() const { return FMaxVoxelCount; }
    void SetMaxVoxelCount(int v) { FMaxVoxelCount = v < 1 ? 1 : v; }
    int RootRatio() const { return FRootRatio; }
    void SetRootRatio(int v) { FRootRatio = v < 1 ? 1 : v; }
    double CenterX() const { return FCenterX; }
    double CenterY() const { return FCenterY; }
    double CenterZ() const { return FCenterZ; }
    void SetCenterX(double v) { FCenterX = v; }
    void SetCenterY(double v) { FCenterY = v; }
    void SetCenterZ(double v) { FCenterZ = v; }
    TClientDataSet *ClientDataset() const { return FClientDataset.get(); }
    QString FieldNameID() const { return FFieldNameID; }
    QString FieldNameX() const { return FFieldNameX; }
    QString FieldNameY() const { return FFieldNameY; }
    QString FieldNameZ() const { return FFieldNameZ; }
    QString FieldNameDX() const { return FFieldNameDX; }
    QString FieldNameDY() const { return FFieldNameDY; }
    QString FieldNameDZ() const { return FFieldNameDZ; }
    void SetFieldNameID(const QString &v) { FFieldNameID = v; }
    void SetFieldNameX(const QString &v) { FFieldNameX = v; }
    void SetFieldNameY(const QString &v) { FFieldNameY = v; }
    void SetFieldNameZ(const QString &v) { FFieldNameZ = v; }
    void SetFieldNameDX(const QString &v) { FFieldNameDX = v; }
    void SetFieldNameDY(const QString &v) { FFieldNameDY = v; }
    void SetFieldNameDZ(const QString &v) { FFieldNameDZ = v; }
    // Bound field indexes (-1 until UpdateFieldVars, or when absent).
    int FieldID() const { return FFieldID; }
    int FieldX() const { return FFieldX; }
    int FieldY() const { return FFieldY; }
    int FieldZ() const { return FFieldZ; }
    int FieldDX() const { return FFieldDX; }
    int FieldDY() const { return FFieldDY; }
    int FieldDZ() const { return FFieldDZ; }

    TVoxelEvent OnDeletingVoxel;
    TNodeEvent OnDeletingNode;
    TStatusTextEvent OnStatusText;
    TGetNextIDEvent OnGetNextID;
    TPointInsideEvent OnPointInside;
    TExtentIntersectsEvent OnExtentIntersects;
    TExtentOverlapAllEvent OnExtentOverlapAll;
    TExtentIsVoidEvent1 OnExtentIsVoid1;
    TExtentIsVoidEvent2 OnExtentIsVoid2;
    TNotifyEvent OnImportCycle;
    TConfirmEvent OnConfirm;

    // The box by which a voxel enters the tree (see the top of this file).
    static TqmExtent TreeExtent(const TqmExtent &AVoxelExtent);
    static TqmExtent Shrunk(const TqmExtent &AExtent, double ADistance);

    // ---- setup and data binding ----
    void Clear();
    void ClearIndex();
    void UpdateIndex();
    void UpdateFieldVars();
    bool ActivateVoxelRecord(std::uint32_t AID);
    void UpdateVoxels();
    void UpdateExtents();
    void UpdateRootExtent();
    void UpdateTree();
    void UpdateTree(double ALodMinHori, double ALodMinVert);
    void UpdateTree_Add(TqmVoxelOctreeNode *AOctreeNode, TqmVoxel *AVoxel, const TqmExtent &AExtTol);
    void UpdateTree_Add(TqmVoxelOctreeNode *AOctreeNode, TqmVoxel *AVoxel, double ALodMinHori, double ALodMinVert);
    void UpdateTree_Remove(TqmVoxel *AVoxel);
    // Removes every overlap-list entry of the voxel from the tree.
    void UpdateTree_RemoveOverlaps(TqmVoxel *AVoxel);
    void SplitToLOD(TqmVoxelOctreeNode *AOctreeNode, double ALodMaxHori, double ALodMaxVert);
    void SplitToLOD_Intersects(TqmVoxelOctreeNode *AOctreeNode, double ALodMaxHori, double ALodMaxVert);

    // ---- queries ----
    void QueryNodesC(TqmVoxelOctreeNodes &AResultNodes, TqmVoxelOctreeNode *ARootNode, int AMinVoxelCount,
                     bool AIncHighLevel);
    void QueryNodesV(TqmVoxelOctreeNodes &AResultNodes, TqmVoxelOctreeNode *ARootNode, int AMinVoxelCount,
                     bool AIncHighLevel);
    void QueryNodesC(TqmVoxelOctreeNodes &AResultNodes, TqmVoxelOctreeNode *ARootNode, int AMinVoxelCount,
                     const TqmExtent &AExtent, bool AUsePointInside, bool AUseExtentIntersect);
    void QueryNodes_NoChildren(TqmVoxelOctreeNodes &AResultNodes, TqmVoxelOctreeNode *ARootNode);
    void QueryVoxelsC_Extent(TqmVoxelDict &AVoxelDict, TqmVoxelOctreeNode *ARootNode, const TqmExtent &AExtent,
                             bool AUsePointInside = false);
    void QueryVoxelsV_Coord(TqmVoxelDict &AVoxelDict, TqmVoxelOctreeNode *ARootNode, const TqmCoord &ACoord);
    void QueryVoxelsV_Extent(TqmVoxelDict &AVoxelDict, TqmVoxelOctreeNode *ARootNode, const TqmExtent &AExtent);
    void QueryVoxelsV_Extent(TqmVoxelDict &AVoxelDict, TqmVoxelOctreeNode *ARootNode, const TqmExtent &AExtent,
                             bool AUseOverlapAll);
    void QueryVoxelsV_HorizontalPlane(TqmVoxelDict &AVoxelDict, TqmVoxelOctreeNode *ARootNode, double AMinX,
                                      double AMaxX, double AMinY, double AMaxY, double AElevation);
    void QueryVoxelsV_VerticalPlane(TqmVoxelDict &AVoxelDict, TqmVoxelOctreeNode *ARootNode, const TqmCoord &APointLo1,
                                    const TqmCoord &APointLo2, const TqmCoord &APointUp1, const TqmCoord &APointUp2);
    void QueryVoxelsV_ExtentPlane(TqmVoxelDict &AVoxelDict, TqmVoxelOctreeNode *ARootNode, const TqmExtent &AExtent,
                                  const float APlaneNormal[3], float APlaneD);
    void QueryVoxelsV_VerticalCylinder(TqmVoxelDict &AVoxelDict, TqmVoxelOctreeNode *ARootNode, double ACenterX,
                                       double ACenterY, double AMinZ, double AMaxZ, double ARadius);
    TqmVoxel *GetVoxel(double AEasting, double ANorthing, double AElevation);

    // ---- single voxels and records ----
    TqmVoxel *AddNewVoxel(const TqmExtent &AExtent);
    void AppendVoxelRecord(std::uint32_t AID, double AX, double AY, double AZ, double ADX, double ADY, double ADZ);
    TqmVoxel *CreateVoxel(std::uint32_t AID, double AX, double AY, double AZ, double ADX, double ADY, double ADZ);
    void UpdateVoxelRecord(TqmVoxel *AVoxel);
    void MoveToCoord(TqmVoxel *AVoxel, double AX, double AY, double AZ);
    void MoveToExtent(TqmVoxel *AVoxel, const TqmExtent &AExtent);
    void DeleteVoxelRecord(std::uint32_t AID);
    void DeleteVoxel(TqmVoxel *AVoxel, bool ADeleteVoxelRecord = true);
    void DeleteVoxels(const std::vector<std::uint32_t> &AIDs);
    void DeleteVoxels(TqmVoxelList &AVoxelList);
    void DeleteSelectedVoxels();
    void UpdateVoxelRecords(const TqmVoxelFieldValues &AFieldValues, bool AFireUpdateEvent);
    void CopyParameters(TqmVoxel *AVoxelFrom, TqmVoxel *AVoxelTo);

    // ---- whole-model operations ----
    void Voxelate(const TqmExtent &AExtent, const TqmVoxParams &AVoxParams, TqmVoxelList &AVoxelsAdded);
    void VoxelateFill(const TqmExtent &AExtent, const TqmVoxParams &AVoxParams, TqmVoxelList &AVoxelsAdded);
    void VoxelateSplit(const TqmExtent &AExtent, const TqmVoxParams &AVoxParams, TqmVoxelList &AVoxelsAdded);
    // A scratch model in this model's coordinates that reports status through it.
    void InitScratchModel(TqmVoxels &AModel) const;
    void CutOut(const TqmExtent &AExtent, const TqmVoxParams &AVoxParams, TqmVoxelList &AVoxelsAdded,
                int &AVoxelsDeleted);
    void JoinNodes(const TqmVoxParams &AJoinParams, TqmVoxelOctreeNode *ARootNode);
    void JoinVoxels(const TqmVoxParams &AJoinParams, TqmVoxelList &AVoxels, TqmCubeTopology ACubeTopology,
                    bool AAnySize);
    void JoinVoxels(const TqmVoxParams &AJoinParams, TqmVoxelList &AVoxels, bool ACanCancelChanges,
                    const QString &ATmpFileName);
    void JoinVoxels(const TqmVoxParams &AJoinParams, TqmVoxelList &AVoxels, bool AAfterVoxelation);

    // Lattice cells of a fill voxelation of the extent (64-bit count).
    static std::int64_t LatticeCellCount(const TqmExtent &AExtent, double ALodMaxHori, double ALodMaxVert);
    // Nearest integer, halves to the even one.
    static std::int64_t RoundHalfEven(double AValue);

    // ---- CSV and XML ----
    // Writes every voxel record (header line of field names, ";" separated, "." decimals,
    // CR LF, Windows-1252, fields quoted where needed). Raises on write errors.
    void ExportCSV(const QString &AFileName);
    // Save dialog, then ExportCSV; the chosen name or "" when cancelled.
    QString ExportDialog(const QString &ADialogTitle, QObject *AParent = nullptr);
    // Creates voxels from the rows of a CSV file; returns false when the file cannot
    // be read (the reason in AError) or lacks a coordinate column (AError empty).
    // An empty attribute cell leaves the attribute empty in the new record.
    bool ImportCSV(const QString &AFileName, TqmVoxelList &AVoxelsAdded, bool AUseSelectors, QString *AError = nullptr);
    void ImportDialog(TqmVoxelList &AVoxelsAdded, bool AUseSelectors, QObject *AParent = nullptr);
    void SaveXML(QDomDocument &AXMLDocument, QDomElement AParentNode, const QString &ANodeName) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &AParentNode, const QString &ANodeName,
                 QChar AXMLDecimalSep);

private:
    friend class TqmVoxel;
    friend class TqmVoxelOctreeNode;

    void StatusText(const QString &AText);
    bool PointInside(double AX, double AY, double AZ);
    bool ExtentIsVoid1(const TqmExtent &AExtent);
    void SplitNode(TqmVoxelOctreeNode *ANode);
    void ResetTreeMembership();
    void JoinNodesCycle(TqmVoxelOctreeNode *ANode);
    int CountNodes(TqmVoxelOctreeNode *ANode) const;
    void RemoveOverlapsFrom(TqmVoxelOctreeNode *ANode, TqmVoxel *AVoxel, const TqmExtent &ABox);
    void RemoveOverlapsEverywhere(TqmVoxelOctreeNode *ANode, TqmVoxel *AVoxel);
    void EnsureRoot();

    TqmVoxelDict FVoxelDict{true};
    TqmVoxelDict FVoxelDictSelected{false};
    TqmExtent FVoxelExtentC;
    TqmExtent FVoxelExtentV;
    TqmExtent FRootExtent;
    std::unique_ptr<TqmVoxelOctreeNode> FRootNode;
    TqmVoxelFieldValues FNewVoxelFieldValues;
    int FMaxVoxelCount = 1;
    int FRootRatio = 25;
    double FCenterX = 0;
    double FCenterY = 0;
    double FCenterZ = 0;
    std::unique_ptr<TClientDataSet> FClientDataset;
    QString FFieldNameID = QStringLiteral("ID");
    QString FFieldNameX = QStringLiteral("X");
    QString FFieldNameY = QStringLiteral("Y");
    QString FFieldNameZ = QStringLiteral("Z");
    QString FFieldNameDX = QStringLiteral("DX");
    QString FFieldNameDY = QStringLiteral("DY");
    QString FFieldNameDZ = QStringLiteral("DZ");
    int FFieldID = -1;
    int FFieldX = -1;
    int FFieldY = -1;
    int FFieldZ = -1;
    int FFieldDX = -1;
    int FFieldDY = -1;
    int FFieldDZ = -1;
};

// Raised by UpdateFieldVars ("Field not found: X").
class EVoxelError : public kv::EKvError
{
public:
    explicit EVoxelError(const QString &AMessage) : kv::EKvError(AMessage) {}
};
