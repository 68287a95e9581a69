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

int TqmSpatialIndexTree::ChildIndexOf(const TqmSpatialIndexNode *, double, double, double) const { return -1; }

void TqmSpatialIndexTree::InsertCoord(TqmSpatialIndexNode *ANode, TqmCoord *ACoord)
{
    if (!ANode || !ACoord || !NodeContains(ANode, ACoord))
        return;
    const double x = ACoord->Easting(), y = ACoord->Northing(), z = ACoord->Elevation();
    // Down to the one leaf whose box holds the point: the child on the
    // greater side of each dividing line.
    while (ANode->Count() > 0) {
        const int i = ChildIndexOf(ANode, x, y, z);
        if (i < 0)
            return;
        ANode = ANode->child(i);
    }
    ANode->addPoint(ACoord);
    if (ANode->FCoords.Count() <= FMaxCount || ANode->Depth() >= FMaxDepth || FSubNodeCount == 0)
        return;
    // Split one level and hand the points to the children, in their order.
    AddSubNodes(ANode);
    for (int i = 0; i < ANode->Count(); ++i)
        ANode->child(i)->SetDepth(ANode->Depth() + 1);
    const std::vector<double> &xyz = ANode->FXYZ;
    int k = 0;
    for (TqmCoord *p : ANode->FCoords) {
        const int c = ChildIndexOf(ANode, xyz[size_t(k)], xyz[size_t(k) + 1], xyz[size_t(k) + 2]);
        if (c >= 0)
            ANode->child(c)->addPoint(p);
        k += 3;
    }
    ANode->FCoords.Clear();
    std::vector<double>().swap(ANode->FXYZ);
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

int TqmQuadTree::ChildIndexOf(const TqmSpatialIndexNode *ANode, double x, double y, double) const
{
    const TqmExtent *e = ANode->Extent();
    return (x >= e->MidX() ? 1 : 0) + (y >= e->MidY() ? 2 : 0);
}

void TqmQuadTree::GetCoords(const TqmExtent *S, TqmCoords *AResultCoords, const TqmSpatialIndexNode *ANode)
{
    const TqmExtent *e = ANode->Extent();
    // Closed boxes: a leaf that only touches the search box may hold points
    // on its border.
    if (e->MinX() > S->MaxX() || S->MinX() > e->MaxX() || e->MinY() > S->MaxY() || S->MinY() > e->MaxY())
        return;
    if (ANode->Count() == 0) {
        const double x0 = S->MinX(), x1 = S->MaxX(), y0 = S->MinY(), y1 = S->MaxY();
        const double *xyz = ANode->FXYZ.data();
        const int n = ANode->FCoords.Count();
        for (int k = 0; k < n; ++k, xyz += 3)
            if (x0 <= xyz[0] && xyz[0] <= x1 && y0 <= xyz[1] && xyz[1] <= y1)
                AResultCoords->Add(ANode->FCoords[k]);
        return;
    }
    for (int i = 0; i < ANode->Count(); ++i)
        GetCoords(S, AResultCoords, ANode->child(i));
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

int TqmOcTree::ChildIndexOf(const TqmSpatialIndexNode *ANode, double x, double y, double z) const
{
    const TqmExtent *e = ANode->Extent();
    return (x >= e->MidX() ? 1 : 0) + (y >= e->MidY() ? 2 : 0) + (z >= e->MidZ() ? 4 : 0);
}

void TqmOcTree::GetCoords(const TqmExtent *S, TqmCoords *AResultCoords, const TqmSpatialIndexNode *ANode)
{
    const TqmExtent *e = ANode->Extent();
    if (e->MinX() > S->MaxX() || S->MinX() > e->MaxX() || e->MinY() > S->MaxY() || S->MinY() > e->MaxY()
        || e->MinZ() > S->MaxZ() || S->MinZ() > e->MaxZ())
        return;
    if (ANode->Count() == 0) {
        const double x0 = S->MinX(), x1 = S->MaxX(), y0 = S->MinY(), y1 = S->MaxY(), z0 = S->MinZ(),
                     z1 = S->MaxZ();
        const double *xyz = ANode->FXYZ.data();
        const int n = ANode->FCoords.Count();
        for (int k = 0; k < n; ++k, xyz += 3)
            if (x0 <= xyz[0] && xyz[0] <= x1 && y0 <= xyz[1] && xyz[1] <= y1 && z0 <= xyz[2] && xyz[2] <= z1)
                AResultCoords->Add(ANode->FCoords[k]);
        return;
    }
    for (int i = 0; i < ANode->Count(); ++i)
        GetCoords(S, AResultCoords, ANode->child(i));
}
