#include "qmSpatialIndex.h"

#include <algorithm>
#include <array>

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

TqmSpatialIndexNode *TqmSpatialIndexTree::CreateNode()
{
    return new TqmSpatialIndexNode();
}

void TqmSpatialIndexTree::Clear()
{
    FBuilt = false;
    FRootNode.reset();
    std::vector<FlatNode>().swap(FNodes);
    std::vector<double>().swap(FXYZ);
    std::vector<TqmCoord *>().swap(FPoints);
}

void TqmSpatialIndexTree::BuildTree(const TqmExtent *AExtent, TqmCoords *ACoords)
{
    Clear();
    FCoords = ACoords;
    FRootExtent = AExtent ? *AExtent : TqmExtent();
    switch (FSpatialIndexType) {
    case TqmSpatialIndexType::sitQuadTree: buildFlat<false>(FRootExtent, ACoords); break;
    case TqmSpatialIndexType::sitOcTree: buildFlat<true>(FRootExtent, ACoords); break;
    case TqmSpatialIndexType::sitNone: // holds no points
        FNodes.push_back({FRootExtent.MinX(), FRootExtent.MaxX(), FRootExtent.MinY(), FRootExtent.MaxY(),
                          FRootExtent.MinZ(), FRootExtent.MaxZ(), 0, 0, -1, 0u});
        break;
    }
    FBuilt = true;
}

// Builds the tree that inserting the points one at a time in list order
// would give, top down. A node made when its parent split at the arrival of
// list point T holds, at that moment, its points up to T (m of them); it
// splits at the arrival of its j-th point, j = max(m + 1, MaxCount + 1), when
// it has that many and lies above MaxDepth. Its children then hold its first
// j points. The points of every node stay in list order, so partitioning a
// node's range stably into its children gives each child's m by counting
// where its first j points go.
template <bool Oct> void TqmSpatialIndexTree::buildFlat(const TqmExtent &E, TqmCoords *ACoords)
{
    constexpr int kSub = Oct ? 8 : 4;
    const double rx0 = E.MinX(), rx1 = E.MaxX(), ry0 = E.MinY(), ry1 = E.MaxY(), rz0 = E.MinZ(), rz1 = E.MaxZ();

    // Two sets of arrays: a node's range lives in one, its children's in the other.
    std::array<std::vector<double>, 2> xs, ys, zs;
    std::array<std::vector<std::int32_t>, 2> ids;
    const size_t total = ACoords ? size_t(ACoords->Count()) : 0;
    for (int s = 0; s < 2; ++s) {
        xs[s].reserve(total);
        ys[s].reserve(total);
        zs[s].reserve(total);
        ids[s].reserve(total);
    }
    if (ACoords) {
        std::int32_t k = 0;
        for (const TqmCoord *p : *ACoords) {
            if (p) {
                const double x = p->Easting(), y = p->Northing(), z = p->Elevation();
                // The root box is closed: its maximum borders belong to the tree.
                if (rx0 <= x && x <= rx1 && ry0 <= y && y <= ry1 && (!Oct || (rz0 <= z && z <= rz1))) {
                    xs[0].push_back(x);
                    ys[0].push_back(y);
                    zs[0].push_back(z);
                    ids[0].push_back(k);
                }
            }
            ++k;
        }
    }
    const std::int32_t n = std::int32_t(ids[0].size());
    xs[1].resize(size_t(n));
    ys[1].resize(size_t(n));
    zs[1].resize(size_t(n));
    ids[1].resize(size_t(n));
    std::vector<std::uint8_t> codes(static_cast<size_t>(n));

    FNodes.reserve(size_t(n) / 2 + 1);
    FNodes.push_back({rx0, rx1, ry0, ry1, rz0, rz1, 0, n, -1, 0u});
    struct Work
    {
        std::int32_t Node, M, Buf, Depth;
    };
    std::vector<Work> work{{0, 0, 0, 0}};
    while (!work.empty()) {
        const Work w = work.back();
        work.pop_back();
        const std::int32_t b = FNodes[size_t(w.Node)].Begin, e = FNodes[size_t(w.Node)].End;
        const std::int32_t depth = w.Depth;
        const int s = w.Buf, t = 1 - w.Buf;
        const std::int64_t j = std::max<std::int64_t>(std::int64_t(w.M) + 1, std::int64_t(FMaxCount) + 1);
        if (depth >= FMaxDepth || j > std::int64_t(e - b)) {
            // A leaf: its points go back to the first set of arrays.
            if (s == 1) {
                std::copy(xs[1].begin() + b, xs[1].begin() + e, xs[0].begin() + b);
                std::copy(ys[1].begin() + b, ys[1].begin() + e, ys[0].begin() + b);
                std::copy(zs[1].begin() + b, zs[1].begin() + e, zs[0].begin() + b);
                std::copy(ids[1].begin() + b, ids[1].begin() + e, ids[0].begin() + b);
            }
            continue;
        }
        const FlatNode nd = FNodes[size_t(w.Node)];
        const double x1 = nd.MinX + (nd.MaxX - nd.MinX) / 2;
        const double y1 = nd.MinY + (nd.MaxY - nd.MinY) / 2;
        const double z1 = nd.MinZ + (nd.MaxZ - nd.MinZ) / 2;
        // Child of each point: the greater side of each dividing line.
        std::int32_t count[kSub] = {}, early[kSub] = {};
        const double *sx = xs[s].data(), *sy = ys[s].data(), *sz = zs[s].data();
        const std::int32_t split = b + std::int32_t(j);
        for (std::int32_t i = b; i < e; ++i) {
            int c = (sx[i] >= x1 ? 1 : 0) + (sy[i] >= y1 ? 2 : 0);
            if (Oct)
                c += sz[i] >= z1 ? 4 : 0;
            codes[size_t(i)] = std::uint8_t(c);
            ++count[c];
            if (i < split)
                ++early[c];
        }
        std::int32_t pos[kSub];
        const std::int32_t first = std::int32_t(FNodes.size());
        FNodes[size_t(w.Node)].FirstChild = first;
        std::int32_t at = b;
        for (int c = 0; c < kSub; ++c) {
            const bool hiX = c & 1, hiY = c & 2, hiZ = c & 4;
            FlatNode child;
            child.MinX = hiX ? x1 : nd.MinX;
            child.MaxX = hiX ? nd.MaxX : x1;
            child.MinY = hiY ? y1 : nd.MinY;
            child.MaxY = hiY ? nd.MaxY : y1;
            if (Oct) {
                child.MinZ = hiZ ? z1 : nd.MinZ;
                child.MaxZ = hiZ ? nd.MaxZ : z1;
            } else {
                child.MinZ = child.MaxZ = 0;
            }
            child.Begin = at;
            child.End = at + count[c];
            child.FirstChild = -1;
            child.FilledChildren = 0;
            FNodes.push_back(child);
            if (count[c] > 0)
                FNodes[size_t(w.Node)].FilledChildren |= 1u << c;
            pos[c] = at;
            at += count[c];
        }
        double *dx = xs[t].data(), *dy = ys[t].data(), *dz = zs[t].data();
        const std::int32_t *sid = ids[s].data();
        std::int32_t *did = ids[t].data();
        for (std::int32_t i = b; i < e; ++i) {
            const std::int32_t k = pos[codes[size_t(i)]]++;
            dx[k] = sx[i];
            dy[k] = sy[i];
            dz[k] = sz[i];
            did[k] = sid[i];
        }
        for (int c = kSub - 1; c >= 0; --c)
            work.push_back({first + c, early[c], t, depth + 1});
    }

    FXYZ.resize(size_t(n) * 3);
    for (std::int32_t i = 0; i < n; ++i) {
        FXYZ[size_t(i) * 3] = xs[0][size_t(i)];
        FXYZ[size_t(i) * 3 + 1] = ys[0][size_t(i)];
        FXYZ[size_t(i) * 3 + 2] = zs[0][size_t(i)];
    }
    FPoints.resize(size_t(n));
    if (n > 0) {
        const auto items = ACoords->begin();
        const std::int32_t *id = ids[0].data();
        for (std::int32_t i = 0; i < n; ++i)
            FPoints[size_t(i)] = items[id[i]];
    }
}

void TqmSpatialIndexTree::GetCoords(const TqmExtent *ASearchExtent, TqmCoords *AResultCoords)
{
    if (!FBuilt || !ASearchExtent || !AResultCoords)
        return;
    if (!(ASearchExtent->Width() > 0) || !(ASearchExtent->Height() > 0))
        return;
    if (FSpatialIndexType == TqmSpatialIndexType::sitQuadTree)
        query<false>(*ASearchExtent, AResultCoords);
    else if (FSpatialIndexType == TqmSpatialIndexType::sitOcTree && ASearchExtent->Depth() > 0)
        query<true>(*ASearchExtent, AResultCoords);
}

template <bool Oct> void TqmSpatialIndexTree::query(const TqmExtent &S, TqmCoords *AResultCoords)
{
    constexpr int kSub = Oct ? 8 : 4;
    constexpr std::int32_t kScanPoints = 48;
    const double x0 = S.MinX(), x1 = S.MaxX(), y0 = S.MinY(), y1 = S.MaxY(), z0 = S.MinZ(), z1 = S.MaxZ();
    const double *xyz = FXYZ.data();
    FStack.clear();
    FStack.push_back(0);
    while (!FStack.empty()) {
        const FlatNode &nd = FNodes[size_t(FStack.back())];
        FStack.pop_back();
        if (nd.Begin == nd.End)
            continue;
        // Closed boxes: a node that only touches the search box may hold
        // points on its border.
        if (nd.MinX > x1 || x0 > nd.MaxX || nd.MinY > y1 || y0 > nd.MaxY)
            continue;
        if (Oct && (nd.MinZ > z1 || z0 > nd.MaxZ))
            continue;
        // Every point of a node lies in its closed box, and the node's range
        // is its leaves' points in tree order.
        if (x0 <= nd.MinX && nd.MaxX <= x1 && y0 <= nd.MinY && nd.MaxY <= y1
            && (!Oct || (z0 <= nd.MinZ && nd.MaxZ <= z1))) {
            for (std::int32_t k = nd.Begin; k < nd.End; ++k)
                AResultCoords->Add(FPoints[size_t(k)]);
            continue;
        }
        // A leaf, or a node with few points: test its points one by one,
        // in range order (its leaves' order), rather than visit its nodes.
        if (nd.FirstChild < 0 || nd.End - nd.Begin <= kScanPoints) {
            for (std::int32_t k = nd.Begin; k < nd.End; ++k) {
                const double *p = xyz + size_t(k) * 3;
                if (x0 <= p[0] && p[0] <= x1 && y0 <= p[1] && p[1] <= y1 && (!Oct || (z0 <= p[2] && p[2] <= z1)))
                    AResultCoords->Add(FPoints[size_t(k)]);
            }
            continue;
        }
        // The children whose closed boxes meet the search box, seen from
        // the dividing lines alone.
        const double mx = nd.MinX + (nd.MaxX - nd.MinX) / 2;
        const double my = nd.MinY + (nd.MaxY - nd.MinY) / 2;
        const double mz = nd.MinZ + (nd.MaxZ - nd.MinZ) / 2;
        const bool lo[3] = {x0 <= mx, y0 <= my, !Oct || z0 <= mz};
        const bool hi[3] = {x1 >= mx, y1 >= my, Oct && z1 >= mz};
        for (int c = kSub - 1; c >= 0; --c)
            if ((nd.FilledChildren >> c & 1u) && (c & 1 ? hi[0] : lo[0]) && (c & 2 ? hi[1] : lo[1])
                && (c & 4 ? hi[2] : lo[2])) {
                FStack.push_back(nd.FirstChild + c);
                __builtin_prefetch(&FNodes[size_t(nd.FirstChild + c)]);
            }
    }
}

TqmSpatialIndexNode *TqmSpatialIndexTree::RootNode() const
{
    if (!FBuilt)
        return nullptr;
    if (!FRootNode)
        makeNodeView();
    return FRootNode.get();
}

void TqmSpatialIndexTree::makeNodeView() const
{
    auto *self = const_cast<TqmSpatialIndexTree *>(this); // CreateNode is not const
    FRootNode.reset(self->CreateNode());
    FRootNode->Extent()->Assign(&FRootExtent);
    FRootNode->SetDepth(0);
    std::vector<std::pair<std::int32_t, TqmSpatialIndexNode *>> todo{{0, FRootNode.get()}};
    while (!todo.empty()) {
        const auto [index, node] = todo.back();
        todo.pop_back();
        const FlatNode &nd = FNodes[size_t(index)];
        if (nd.FirstChild < 0) {
            for (std::int32_t k = nd.Begin; k < nd.End; ++k)
                node->Coords()->Add(FPoints[size_t(k)]);
            continue;
        }
        for (int c = 0; c < FSubNodeCount; ++c) {
            const FlatNode &cn = FNodes[size_t(nd.FirstChild + c)];
            TqmSpatialIndexNode *child = self->CreateNode();
            *child->Extent() = TqmExtent(cn.MinX, cn.MaxX, cn.MinY, cn.MaxY, cn.MinZ, cn.MaxZ);
            child->SetDepth(node->Depth() + 1);
            node->AddChild(child);
            todo.emplace_back(nd.FirstChild + c, child);
        }
    }
}

// ---------------------------------------------------------------- quad tree

TqmQuadTree::TqmQuadTree()
{
    FSubNodeCount = 4;
    FSpatialIndexType = TqmSpatialIndexType::sitQuadTree;
}

TqmSpatialIndexNode *TqmQuadTree::CreateNode()
{
    return new TqmQuadTreeNode();
}

// ---------------------------------------------------------------- octree

TqmOcTree::TqmOcTree()
{
    FSubNodeCount = 8;
    FSpatialIndexType = TqmSpatialIndexType::sitOcTree;
}

TqmSpatialIndexNode *TqmOcTree::CreateNode()
{
    return new TqmOcTreeNode();
}
