/*
 * Finds the nearest points to a location inside a rotated ellipsoid. Points are transformed once
 * when they are stored, and Query transforms its centre the same way, so plain squared distances
 * can be compared with one squared radius. SetEllipsoid therefore has to come before Build and
 * Insert: points already stored keep the rotation that was in force then. Build fills the tree at
 * once, while Insert collects points in a pending list that Query scans as well.
 */
#include "gsSearch.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace gs {

namespace {
// A range of this many points or fewer is not split further.
constexpr int LeafSize = 16;
}

// Radii 100, 50 and 10 give the ratios 0.5 and 0.1, so an offset of 50 along the minor axis
// becomes 100 and just meets the limit of 10000. A minor or vertical radius that is not positive
// takes the major one; a major radius that is not positive leaves the search practically
// unlimited.
void SearchTree::SetEllipsoid(double ARadX, double ARadY, double ARadZ, double AAng1, double AAng2, double AAng3)
{
    double rx = ARadX > 0 ? ARadX : 1.0;
    double ry = ARadY > 0 ? ARadY : rx;
    double rz = ARadZ > 0 ? ARadZ : rx;
    FRot = Rotation::Make(AAng1, AAng2, AAng3, ry / rx, rz / rx);
    FRadius2 = ARadX > 0 ? ARadX * ARadX : 1e300;
}

void SearchTree::Transform(double x, double y, double z, double p[3]) const
{
    FRot.Apply(x, y, z, p[0], p[1], p[2]);
}

void SearchTree::Build(const std::vector<double> &AX, const std::vector<double> &AY, const std::vector<double> &AZ)
{
    FPts.clear();
    FPending.clear();
    FPts.reserve(AX.size());
    for (size_t i = 0; i < AX.size(); ++i) {
        Pt p;
        Transform(AX[i], AY[i], AZ[i], p.P);
        p.Index = int(i);
        FPts.push_back(p);
        Remember(p);
    }
    Rebuild();
}

void SearchTree::Insert(double AX, double AY, double AZ, int AIndex)
{
    Pt p;
    Transform(AX, AY, AZ, p.P);
    p.Index = AIndex;
    FPending.push_back(p);
    Remember(p);
    // The threshold grows with the tree, so that rebuilds become rarer: with 10000 points in it,
    // the 321st pending point triggers one (321 * 8 = 2568 > 2564).
    if (FPending.size() > 64 && FPending.size() * 8 > FPts.size() / 4 + 64) {
        FPts.insert(FPts.end(), FPending.begin(), FPending.end());
        FPending.clear();
        Rebuild();
    }
}

void SearchTree::Remember(const Pt &p)
{
    // Indices may arrive in any order; doubling the size keeps repeated growth cheap.
    if (size_t(p.Index) >= FPos.size())
        FPos.resize(std::max(size_t(p.Index) + 1, FPos.size() * 2));
    FPos[size_t(p.Index)] = {p.P[0], p.P[1], p.P[2]};
}

void SearchTree::Rebuild()
{
    FNodes.clear();
    if (!FPts.empty())
        BuildNode(0, int(FPts.size()));
}

// Returns the node's position in FNodes. The root is built first and so is node 0, where Query
// starts.
int SearchTree::BuildNode(int ABegin, int AEnd)
{
    Node n;
    n.Begin = ABegin;
    n.End = AEnd;
    for (int a = 0; a < 3; ++a) {
        n.Lo[a] = 1e300;
        n.Hi[a] = -1e300;
    }
    for (int i = ABegin; i < AEnd; ++i)
        for (int a = 0; a < 3; ++a) {
            n.Lo[a] = std::min(n.Lo[a], FPts[size_t(i)].P[a]);
            n.Hi[a] = std::max(n.Hi[a], FPts[size_t(i)].P[a]);
        }
    // The slot is taken before the children are built. Their push_back calls may move the vector,
    // so later changes go through the id and not through a reference.
    int id = int(FNodes.size());
    FNodes.push_back(n);
    if (AEnd - ABegin > LeafSize) {
        int axis = 0;
        double w = -1;
        for (int a = 0; a < 3; ++a)
            if (n.Hi[a] - n.Lo[a] > w) {
                w = n.Hi[a] - n.Lo[a];
                axis = a;
            }
        // Zero width on the widest axis means that all points coincide; they stay together in one
        // leaf whatever their number.
        if (w > 0) {
            int mid = (ABegin + AEnd) / 2;
            // Points equal to the split value may end up on both sides. Query stays correct
            // because it prunes by the boxes and uses Split only to choose the visiting order.
            std::nth_element(FPts.begin() + ABegin, FPts.begin() + mid, FPts.begin() + AEnd,
                             [axis](const Pt &p, const Pt &q) { return p.P[axis] < q.P[axis]; });
            FNodes[size_t(id)].Axis = axis;
            FNodes[size_t(id)].Split = FPts[size_t(mid)].P[axis];
            int l = BuildNode(ABegin, mid);
            int r = BuildNode(mid, AEnd);
            FNodes[size_t(id)].Left = l;
            FNodes[size_t(id)].Right = r;
        }
    }
    return id;
}

void SearchTree::Query(double AX, double AY, double AZ, int AMax, int AOctantMax, std::vector<Neighbour> &AResult) const
{
    AResult.clear();
    if (AMax <= 0)
        return;
    double q[3];
    Transform(AX, AY, AZ, q);
    // With octants every point within the radius is a candidate.
    const size_t keep = AOctantMax > 0 ? size_t(-1) : size_t(AMax);
    // True when a ranks ahead of b. With this ordering the front of the heap is the poorest
    // candidate kept, the one to replace.
    auto worse = [](const Neighbour &a, const Neighbour &b) {
        return a.Distance2 < b.Distance2 || (a.Distance2 == b.Distance2 && a.Index < b.Index);
    };
    // AResult is kept as a max-heap of the best candidates.
    auto consider = [&](const Pt &p) {
        double d2 = 0;
        for (int a = 0; a < 3; ++a) {
            double d = p.P[a] - q[a];
            d2 += d * d;
        }
        if (d2 > FRadius2)
            return;
        Neighbour nb{p.Index, d2};
        if (AResult.size() < keep) {
            AResult.push_back(nb);
            std::push_heap(AResult.begin(), AResult.end(), worse);
        } else if (worse(nb, AResult.front())) {
            std::pop_heap(AResult.begin(), AResult.end(), worse);
            AResult.back() = nb;
            std::push_heap(AResult.begin(), AResult.end(), worse);
        }
    };
    // Until the heap is full the radius is the limit, then the poorest candidate is. With octants
    // the heap never fills, so the radius stays in force.
    auto bound2 = [&]() { return AResult.size() < keep ? FRadius2 : AResult.front().Distance2; };
    if (!FNodes.empty()) {
        int stack[128];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Node &n = FNodes[size_t(stack[--top])];
            double d2 = 0;
            for (int a = 0; a < 3; ++a) {
                double d = q[a] < n.Lo[a] ? n.Lo[a] - q[a] : (q[a] > n.Hi[a] ? q[a] - n.Hi[a] : 0.0);
                d2 += d * d;
            }
            // The comparison is strict because a box at exactly the limit may hold an equally
            // distant point with a lower index.
            if (d2 > bound2())
                continue;
            if (n.Left < 0) {
                for (int i = n.Begin; i < n.End; ++i)
                    consider(FPts[size_t(i)]);
                continue;
            }
            // Visit the nearer child first (pushed last).
            bool leftFirst = q[n.Axis] < n.Split;
            // Without room for two more entries the node's whole range is scanned, so no point is
            // missed.
            if (top + 2 > 128) {
                for (int i = n.Begin; i < n.End; ++i)
                    consider(FPts[size_t(i)]);
                continue;
            }
            stack[top++] = leftFirst ? n.Right : n.Left;
            stack[top++] = leftFirst ? n.Left : n.Right;
        }
    }
    // Pending points have to enter the same heap before it is sorted and filtered by octant.
    for (const Pt &p : FPending)
        consider(p);
    std::sort_heap(AResult.begin(), AResult.end(), worse);
    if (AOctantMax > 0) {
        std::vector<Neighbour> all;
        all.swap(AResult);
        int count[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        for (const Neighbour &nb : all) {
            if (int(AResult.size()) >= AMax)
                break;
            const std::array<double, 3> &p = FPos[size_t(nb.Index)];
            // Octants follow the rotated axes, one bit per axis: offsets (1, -2, 3) give 1 + 0 + 4
            // = 5. Since candidates come nearest first, each octant keeps its nearest ones.
            int oct = (p[0] >= q[0] ? 1 : 0) + (p[1] >= q[1] ? 2 : 0) + (p[2] >= q[2] ? 4 : 0);
            if (count[oct] >= AOctantMax)
                continue;
            ++count[oct];
            AResult.push_back(nb);
        }
    }
}

} // namespace gs
