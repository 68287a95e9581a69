#include "qmSpatialIndex.h"

// ---------------------------------------------------------------- nodes

TqmSpatialIndexNode::TqmSpatialIndexNode() = default;
TqmSpatialIndexNode::~TqmSpatialIndexNode() = default;

TqmSpatialIndexNode *TqmSpatialIndexNode::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError::IndexOutOfBounds(Index);
    return FChildren[size_t(Index)].get();
}

// ---------------------------------------------------------------- base tree

TqmSpatialIndexTree::TqmSpatialIndexTree() = default;
TqmSpatialIndexTree::~TqmSpatialIndexTree() = default;

TqmSpatialIndexNode *TqmSpatialIndexTree::CreateNode() { return new TqmSpatialIndexNode(); }

bool TqmSpatialIndexTree::NodeContains(const TqmSpatialIndexNode *, const TqmCoord *) const { return false; }

void TqmSpatialIndexTree::AddSubNodes(TqmSpatialIndexNode *) {}

void TqmSpatialIndexTree::GetCoords(const TqmExtent *, TqmCoords *, const TqmSpatialIndexNode *) {}

void TqmSpatialIndexTree::Clear() { FRootNode.reset(); }

void TqmSpatialIndexTree::BuildTree(const TqmExtent *AExtent, TqmCoords *ACoords)
{
    FCoords = ACoords;
    FRootNode.reset();
    FRootNode.reset(CreateNode());
    FRootExtent = AExtent ? *AExtent : TqmExtent();
    FRootNode->Extent()->Assign(&FRootExtent);
    FRootNode->SetDepth(0);
    if (!ACoords)
        return;
    for (TqmCoord *p : *ACoords)
        InsertCoord(FRootNode.get(), p);
}

void TqmSpatialIndexTree::InsertCoord(TqmSpatialIndexNode *ANode, TqmCoord *ACoord)
{
    if (!ANode || !ACoord || !NodeContains(ANode, ACoord))
        return;
    // Down to the one leaf whose box holds the point.
    while (ANode->Count() > 0) {
        TqmSpatialIndexNode *next = nullptr;
        for (int i = 0; i < ANode->Count(); ++i) {
            TqmSpatialIndexNode *child = ANode->GetItem(i);
            if (NodeContains(child, ACoord)) {
                next = child;
                break;
            }
        }
        if (!next)
            return;
        ANode = next;
    }
    TqmCoords *coords = ANode->Coords();
    coords->Add(ACoord);
    if (coords->Count() <= FMaxCount || ANode->Depth() >= FMaxDepth || FSubNodeCount == 0)
        return;
    // Split one level and hand the points to the children.
    AddSubNodes(ANode);
    for (int i = 0; i < ANode->Count(); ++i) {
        TqmSpatialIndexNode *child = ANode->GetItem(i);
        child->SetDepth(ANode->Depth() + 1);
        for (TqmCoord *p : *coords)
            if (NodeContains(child, p))
                child->Coords()->Add(p);
    }
    coords->Clear();
}

void TqmSpatialIndexTree::GetCoords(const TqmExtent *ASearchExtent, TqmCoords *AResultCoords)
{
    if (!FRootNode || !ASearchExtent || !AResultCoords)
        return;
    if (!(ASearchExtent->Width() > 0) || !(ASearchExtent->Height() > 0))
        return;
    if (FSpatialIndexType == TqmSpatialIndexType::sitOcTree && !(ASearchExtent->Depth() > 0))
        return;
    GetCoords(ASearchExtent, AResultCoords, FRootNode.get());
}

// ---------------------------------------------------------------- quad tree

TqmQuadTree::TqmQuadTree()
{
    FSubNodeCount = 4;
    FSpatialIndexType = TqmSpatialIndexType::sitQuadTree;
}

TqmSpatialIndexNode *TqmQuadTree::CreateNode() { return new TqmQuadTreeNode(); }

bool TqmQuadTree::NodeContains(const TqmSpatialIndexNode *ANode, const TqmCoord *ACoord) const
{
    const TqmExtent *e = ANode->Extent();
    return InAxis(ACoord->Easting(), e->MinX(), e->MaxX(), FRootExtent.MaxX())
           && InAxis(ACoord->Northing(), e->MinY(), e->MaxY(), FRootExtent.MaxY());
}

void TqmQuadTree::AddSubNodes(TqmSpatialIndexNode *ANode)
{
    const TqmExtent *e = ANode->Extent();
    const double x0 = e->MinX(), x1 = e->MidX(), x2 = e->MaxX();
    const double y0 = e->MinY(), y1 = e->MidY(), y2 = e->MaxY();
    const double boxes[4][4] = {{x0, x1, y0, y1}, {x1, x2, y0, y1}, {x0, x1, y1, y2}, {x1, x2, y1, y2}};
    for (const auto &b : boxes) {
        TqmSpatialIndexNode *child = CreateNode();
        *child->Extent() = TqmExtent(b[0], b[1], b[2], b[3], 0, 0);
        ANode->AddChild(child);
    }
}

void TqmQuadTree::GetCoords(const TqmExtent *S, TqmCoords *AResultCoords, const TqmSpatialIndexNode *ANode)
{
    const TqmExtent *e = ANode->Extent();
    // Closed boxes: a leaf that only touches the search box may hold points
    // on its border.
    if (e->MinX() > S->MaxX() || S->MinX() > e->MaxX() || e->MinY() > S->MaxY() || S->MinY() > e->MaxY())
        return;
    if (ANode->Count() == 0) {
        for (TqmCoord *p : *ANode->Coords())
            if (S->PointWithin(p->Easting(), p->Northing(), false))
                AResultCoords->Add(p);
        return;
    }
    for (int i = 0; i < ANode->Count(); ++i)
        GetCoords(S, AResultCoords, ANode->GetItem(i));
}

// ---------------------------------------------------------------- octree

TqmOcTree::TqmOcTree()
{
    FSubNodeCount = 8;
    FSpatialIndexType = TqmSpatialIndexType::sitOcTree;
}

TqmSpatialIndexNode *TqmOcTree::CreateNode() { return new TqmOcTreeNode(); }

bool TqmOcTree::NodeContains(const TqmSpatialIndexNode *ANode, const TqmCoord *ACoord) const
{
    const TqmExtent *e = ANode->Extent();
    return InAxis(ACoord->Easting(), e->MinX(), e->MaxX(), FRootExtent.MaxX())
           && InAxis(ACoord->Northing(), e->MinY(), e->MaxY(), FRootExtent.MaxY())
           && InAxis(ACoord->Elevation(), e->MinZ(), e->MaxZ(), FRootExtent.MaxZ());
}

void TqmOcTree::AddSubNodes(TqmSpatialIndexNode *ANode)
{
    const TqmExtent *e = ANode->Extent();
    const double x0 = e->MinX(), x1 = e->MidX(), x2 = e->MaxX();
    const double y0 = e->MinY(), y1 = e->MidY(), y2 = e->MaxY();
    const double z0 = e->MinZ(), z1 = e->MidZ(), z2 = e->MaxZ();
    const double zs[2][2] = {{z0, z1}, {z1, z2}};
    for (const auto &z : zs) {
        const double boxes[4][4] = {{x0, x1, y0, y1}, {x1, x2, y0, y1}, {x0, x1, y1, y2}, {x1, x2, y1, y2}};
        for (const auto &b : boxes) {
            TqmSpatialIndexNode *child = CreateNode();
            *child->Extent() = TqmExtent(b[0], b[1], b[2], b[3], z[0], z[1]);
            ANode->AddChild(child);
        }
    }
}

void TqmOcTree::GetCoords(const TqmExtent *S, TqmCoords *AResultCoords, const TqmSpatialIndexNode *ANode)
{
    const TqmExtent *e = ANode->Extent();
    if (e->MinX() > S->MaxX() || S->MinX() > e->MaxX() || e->MinY() > S->MaxY() || S->MinY() > e->MaxY()
        || e->MinZ() > S->MaxZ() || S->MinZ() > e->MaxZ())
        return;
    if (ANode->Count() == 0) {
        for (TqmCoord *p : *ANode->Coords())
            if (S->PointWithin(p->Easting(), p->Northing(), p->Elevation(), false))
                AResultCoords->Add(p);
        return;
    }
    for (int i = 0; i < ANode->Count(); ++i)
        GetCoords(S, AResultCoords, ANode->GetItem(i));
}
