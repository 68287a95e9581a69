#pragma once
// Polyline simplification (Ramer-Douglas-Peucker) within a distance
// tolerance: integer points in plan and double points in space.
//
// The first and last points are always kept. A point is kept when its
// distance to the segment between the kept points around it is larger than
// the tolerance (a point exactly at the tolerance is dropped); of equal
// largest distances the first one counts.
#include <QPoint>

#include <vector>

struct TPointFloat3D
{
    double X = 0;
    double Y = 0;
    double Z = 0;
};

class TPolySimplify
{
public:
    // Writes the kept points, in input order, to the start of Simple (which is
    // grown to Orig's size when it is smaller, and never shortened) and returns
    // their number. Fewer than 2 points: 0, nothing written.
    // In the integer form the nearest point of a segment is rounded to whole
    // coordinates (halves to even) before its distance is taken; arithmetic is
    // exact in 64 bits for any 32-bit coordinates.
    static int PolySimplifyInt2D(double Tol, const std::vector<QPoint> &Orig, std::vector<QPoint> &Simple);
    static int PolySimplifyFloat3D(double Tol, const std::vector<TPointFloat3D> &Orig,
                                   std::vector<TPointFloat3D> &Simple);
};
