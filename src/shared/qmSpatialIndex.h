#pragma once
// Point indexes over a point list for box queries: a quad tree in plan
// (Easting, Northing) and an octree in space (Easting, Northing, Elevation).
// The index keeps references to the points of the list; it neither copies
// nor owns them, so the list must stay alive and unchanged until the tree is
// cleared or rebuilt.
//
// Containment: a node's box is half-open, [Min, Max) on every axis, except on
// the root's own maximum borders, which belong to the tree. So every point
// inside the root box (borders included) is stored in exactly one leaf, and a
// query returns it once.
//
// The tree has the shape that inserting the points one by one in list order
// gives: a leaf splits when a point arrives and it then holds more than
// MaxCount points, handing its points to the new children without splitting
// them further. A leaf MaxDepth levels below the root never splits: it keeps
// every point that reaches it, so many points at one position cannot deepen
// the tree without bound. Points of a leaf are kept in list order.
//
// Query: every point of the tree inside the search box, borders included, in
// tree order. A search box of no width or no height (or, in the octree, no
// depth) finds nothing.
//
// Storage: the nodes live in one flat array, and the positions and points of
// all leaves in flat arrays in tree order, each node covering one contiguous
// range of them; the tree is built by partitioning these arrays level by
// level. The node objects (RootNode, GetItem) are a view made on first use
// after a build.
#include "qmTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class TqmSpatialIndexType { sitNone, sitQuadTree, sitOcTree };

class TqmSpatialIndexNode
{
public:
    TqmSpatialIndexNode();
    virtual ~TqmSpatialIndexNode();
    TqmSpatialIndexNode(const TqmSpatialIndexNode &) = delete;
    TqmSpatialIndexNode &operator=(const TqmSpatialIndexNode &) = delete;

    TqmExtent *Extent() { return &FExtent; }
    const TqmExtent *Extent() const { return &FExtent; }
    // The points of a leaf (non-owning); empty in inner nodes.
    TqmCoords *Coords() { return &FCoords; }
    const TqmCoords *Coords() const { return &FCoords; }

    // Child nodes (owned).
    int Count() const { return int(FChildren.size()); }
    // Raises EListError for an index outside the children.
    TqmSpatialIndexNode *GetItem(int Index) const;
    void AddChild(TqmSpatialIndexNode *ANode) { FChildren.emplace_back(ANode); }
    int Depth() const { return FDepth; }
    void SetDepth(int ADepth) { FDepth = ADepth; }

private:
    TqmExtent FExtent;
    TqmCoords FCoords{false};
    std::vector<std::unique_ptr<TqmSpatialIndexNode>> FChildren;
    int FDepth = 0;
};

class TqmQuadTreeNode : public TqmSpatialIndexNode
{
public:
    TqmQuadTreeNode *GetItem(int Index) const
    {
        return static_cast<TqmQuadTreeNode *>(TqmSpatialIndexNode::GetItem(Index));
    }
};

class TqmOcTreeNode : public TqmSpatialIndexNode
{
public:
    TqmOcTreeNode *GetItem(int Index) const
    {
        return static_cast<TqmOcTreeNode *>(TqmSpatialIndexNode::GetItem(Index));
    }
};

class TqmSpatialIndexTree
{
public:
    TqmSpatialIndexTree();
    virtual ~TqmSpatialIndexTree();
    TqmSpatialIndexTree(const TqmSpatialIndexTree &) = delete;
    TqmSpatialIndexTree &operator=(const TqmSpatialIndexTree &) = delete;

    int MaxCount() const { return FMaxCount; }
    void SetMaxCount(int AValue) { FMaxCount = AValue; }
    // Levels below the root at which leaves stop splitting (24 by default).
    int MaxDepth() const { return FMaxDepth; }
    void SetMaxDepth(int AValue) { FMaxDepth = AValue; }
    // The root of the node view; nullptr before the first build and after Clear.
    TqmSpatialIndexNode *RootNode() const;
    int SubNodeCount() const { return FSubNodeCount; }
    TqmSpatialIndexType SpatialIndexType() const { return FSpatialIndexType; }
    TqmCoords *Coords() const { return FCoords; }

    // Frees the old tree, makes a root over a copy of AExtent and indexes the
    // points of ACoords (points outside the extent are left out).
    void BuildTree(const TqmExtent *AExtent, TqmCoords *ACoords);
    // Appends the points inside ASearchExtent to AResultCoords (not cleared
    // first; must not own its points). Nothing before BuildTree.
    void GetCoords(const TqmExtent *ASearchExtent, TqmCoords *AResultCoords);
    void Clear();

protected:
    // A new node of the tree's node class (for the node view).
    virtual TqmSpatialIndexNode *CreateNode();

    TqmCoords *FCoords = nullptr;
    TqmExtent FRootExtent;
    int FMaxCount = 5;
    int FMaxDepth = 24;
    int FSubNodeCount = 0;
    TqmSpatialIndexType FSpatialIndexType = TqmSpatialIndexType::sitNone;

private:
    // One node: its box, its range [Begin, End) of the leaf arrays, the
    // index of its first child in FNodes (children are consecutive) or -1,
    // and a bit for each child that holds points.
    struct FlatNode
    {
        double MinX, MaxX, MinY, MaxY, MinZ, MaxZ;
        std::int32_t Begin, End;
        std::int32_t FirstChild;
        std::uint32_t FilledChildren;
    };

    template <bool Oct> void buildFlat(const TqmExtent &AExtent, TqmCoords *ACoords);
    template <bool Oct> void query(const TqmExtent &S, TqmCoords *AResultCoords);
    void makeNodeView() const;

    bool FBuilt = false;
    std::vector<FlatNode> FNodes;
    std::vector<double> FXYZ;                               // positions of the indexed points, 3 each, tree order
    std::vector<TqmCoord *> FPoints;                        // the points, same order
    std::vector<std::int32_t> FStack;                       // node stack of queries, kept between calls
    mutable std::unique_ptr<TqmSpatialIndexNode> FRootNode; // node view
};

class TqmQuadTree : public TqmSpatialIndexTree
{
public:
    TqmQuadTree();

protected:
    TqmSpatialIndexNode *CreateNode() override;
};

class TqmOcTree : public TqmSpatialIndexTree
{
public:
    TqmOcTree();

protected:
    TqmSpatialIndexNode *CreateNode() override;
};
