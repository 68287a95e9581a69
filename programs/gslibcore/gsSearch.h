#pragma once
// Nearest-neighbour search in an anisotropic ellipsoid: points are rotated
// and scaled so that the ellipsoid becomes a sphere of the major radius, then
// kept in a k-d tree.
#include "gsVariogram.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gs {

struct Neighbour
{
    int Index;
    double Distance2; // squared distance in the rotated space
};

class SearchTree
{
public:
    // Search ellipsoid: radii (major, minor, vertical) and angles.
    void SetEllipsoid(double ARadX, double ARadY, double ARadZ, double AAng1, double AAng2, double AAng3);
    // Builds the tree over the points (kept by index).
    void Build(const std::vector<double> &AX, const std::vector<double> &AY, const std::vector<double> &AZ);
    // Adds one point (the tree is rebuilt lazily in blocks: cheap to call in a
    // sequential loop).
    void Insert(double AX, double AY, double AZ, int AIndex);
    // The AMax nearest points within the radius, nearest first (ties by
    // index). AOctantMax > 0 keeps at most that many per octant.
    void Query(double AX, double AY, double AZ, int AMax, int AOctantMax, std::vector<Neighbour> &AResult) const;
    size_t Size() const { return FPts.size() + FPending.size(); }

private:
    struct Pt
    {
        double P[3];
        int Index;
    };
    struct Node
    {
        int Begin, End; // range of FPts
        int Left = -1, Right = -1;
        int Axis = 0;
        double Split = 0;
        double Lo[3], Hi[3];
    };
    int BuildNode(int ABegin, int AEnd);
    void Rebuild();
    void Remember(const Pt &p);
    void Transform(double x, double y, double z, double p[3]) const;

    Rotation FRot;
    double FRadius2 = 1e300;
    std::vector<Pt> FPts;
    std::vector<Pt> FPending; // inserted since the last build, searched linearly
    std::vector<Node> FNodes;
    std::vector<std::array<double, 3>> FPos; // rotated position by index
};

} // namespace gs
