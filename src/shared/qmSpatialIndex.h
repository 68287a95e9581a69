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
// A leaf splits when it holds more than MaxCount points, unless it lies
// MaxDepth levels below the root: there it keeps every point that reaches it,
// so many points at one position cannot deepen the tree without bound.
//
// Query: every point of the tree inside the search box, borders included, in
// tree order. A search box of no width or no height (or, in the octree, no
// depth) finds nothing.
#include "qmTypes.h"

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
    friend class TqmSpatialIndexTree;
    friend class TqmQuadTree;
    friend class TqmOcTree;
    TqmSpatialIndexNode *child(int i) const { return FChildren[size_t(i)].get(); }
    void addPoint(TqmCoord *p)
    {
        FCoords.Add(p);
        FXYZ.push_back(p->Easting());
        FXYZ.push_back(p->Northing());
        FXYZ.push_back(p->Elevation());
    }

    TqmExtent FExtent;
    TqmCoords FCoords{false};
    std::vector<double> FXYZ; // positions of the leaf's points, 3 per point, for fast tests
    std::vector<std::unique_ptr<TqmSpatialIndexNode>> FChildren;
    int FDepth = 0;
};

class TqmQuadTreeNode : public TqmSpatialIndexNode
{
public:
    TqmQuadTreeNode *GetItem(int Index) const { return static_cast<TqmQuadTreeNode *>(TqmSpatialIndexNode::GetItem(Index)); }
};

class TqmOcTreeNode : public TqmSpatialIndexNode
{
public:
    TqmOcTreeNode *GetItem(int Index) const { return static_cast<TqmOcTreeNode *>(TqmSpatialIndexNode::GetItem(Index)); }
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
    TqmSpatialIndexNode *RootNode() const { return FRootNode.get(); }
    int SubNodeCount() const { return FSubNodeCount; }
    TqmSpatialIndexType SpatialIndexType() const { return FSpatialIndexType; }
    TqmCoords *Coords() const { return FCoords; }

    // Frees the old tree, makes a root over a copy of AExtent and inserts the
    // points of ACoords in list order (points outside the extent are left out).
    void BuildTree(const TqmExtent *AExtent, TqmCoords *ACoords);
    // Appends the points inside ASearchExtent to AResultCoords (not cleared
    // first; must not own its points). Nothing before BuildTree.
    void GetCoords(const TqmExtent *ASearchExtent, TqmCoords *AResultCoords);
    void Clear();

protected:
    virtual TqmSpatialIndexNode *CreateNode();
    virtual bool NodeContains(const TqmSpatialIndexNode *ANode, const TqmCoord *ACoord) const;
    virtual void InsertCoord(TqmSpatialIndexNode *ANode, TqmCoord *ACoord);
    virtual void GetCoords(const TqmExtent *ASearchExtent, TqmCoords *AResultCoords,
                           const TqmSpatialIndexNode *ASpatialIndexNode);
    // Appends the children of a split, in the order of the tree kind.
    virtual void AddSubNodes(TqmSpatialIndexNode *ANode);
    // Index of the child of an inner node whose box holds the position.
    virtual int ChildIndexOf(const TqmSpatialIndexNode *ANode, double x, double y, double z) const;

    // Half-open containment on one axis, closed on the root's maximum.
    static bool InAxis(double v, double lo, double hi, double rootHi) { return lo <= v && (v < hi || (v == hi && hi == rootHi)); }

    TqmCoords *FCoords = nullptr;
    TqmExtent FRootExtent;
    int FMaxCount = 5;
    int FMaxDepth = 24;
    std::unique_ptr<TqmSpatialIndexNode> FRootNode;
    int FSubNodeCount = 0;
    TqmSpatialIndexType FSpatialIndexType = TqmSpatialIndexType::sitNone;
};

class TqmQuadTree : public TqmSpatialIndexTree
{
public:
    TqmQuadTree();
    using TqmSpatialIndexTree::GetCoords;

protected:
    TqmSpatialIndexNode *CreateNode() override;
    bool NodeContains(const TqmSpatialIndexNode *ANode, const TqmCoord *ACoord) const override;
    void GetCoords(const TqmExtent *ASearchExtent, TqmCoords *AResultCoords,
                   const TqmSpatialIndexNode *ASpatialIndexNode) override;
    void AddSubNodes(TqmSpatialIndexNode *ANode) override;
    int ChildIndexOf(const TqmSpatialIndexNode *ANode, double x, double y, double z) const override;
};

class TqmOcTree : public TqmSpatialIndexTree
{
public:
    TqmOcTree();
    using TqmSpatialIndexTree::GetCoords;

protected:
    TqmSpatialIndexNode *CreateNode() override;
    bool NodeContains(const TqmSpatialIndexNode *ANode, const TqmCoord *ACoord) const override;
    void GetCoords(const TqmExtent *ASearchExtent, TqmCoords *AResultCoords,
                   const TqmSpatialIndexNode *ASpatialIndexNode) override;
    void AddSubNodes(TqmSpatialIndexNode *ANode) override;
    int ChildIndexOf(const TqmSpatialIndexNode *ANode, double x, double y, double z) const override;
};
