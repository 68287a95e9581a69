#pragma once
// Point estimates of the inverse-distance and nearest-neighbour
// interpolations: given one grid node, the search and weighting settings and
// the scattered points, the node's value or the grid's blank value.
//
// Two forms compute the same estimates:
// - the list form works on a candidate list filled from a quad tree or an
//   octree (TqmCoords, the interface other code calls point by point);
// - TekInterpolationPoints keeps the points in flat arrays behind a bucket
//   index and is what the grid loops use from several threads at once (each
//   thread with its own TekEstimatorScratch).
//
// Rules of both forms:
// - a point counts only inside the search ellipse dx²/RX² + dy²/RY² <= 1 (in
//   3D the ellipsoid with RZ), the offsets taken from the node to the point;
// - with a quadrant count Q > 0 each quadrant (3D: octant) contributes its Q
//   nearest points, and a point at the node's plan position belongs to no
//   quadrant and always contributes; otherwise with a maximum count M > 0 the
//   M nearest points contribute; otherwise every point in the ellipse;
// - weight 1 / d^Exponent with d = sqrt(dx² + dy² (+ dz²) + Smooth²); a point
//   at d = 0 gets the weight 1e100 (2D) or 1e101 (3D);
// - nearest neighbour: the point of smallest d, the first in index order on
//   equal distances.
#include <cstdint>
#include <vector>

class TqmCoords;
class TqmExtent;
class TqmQuadTree;
class TqmOcTree;

// The search and weighting settings an estimate reads.
struct TekIDWParameters
{
    double SearchRadX = 500, SearchRadY = 500, SearchRadZ = 50;
    double Exponent = 2, Smooth = 0;
    int MaxCount = 0, QuadrantCount = 0;
};

class TKalvoraInterpolateUtils
{
public:
    // The 2D inverse-distance estimate of the candidates in ACoordsUse (which
    // is sorted by distance when a count limit is set). ADX and ADY receive
    // the offsets of the last point weighed.
    static double GetInterpolateValueIDW(int ANMaxCoords, int AQCount, double ASearchRadX, double ASearchRadY,
                                         double AIDWSmooth, double AIDWExponent, double AXPos, double AYPos,
                                         double ABlankValue, TqmCoords *ACoordsUse, double &ADX, double &ADY);
    // The quadrant (1..4) of a point at the offsets (node - point); 0 for a
    // point at the node's plan position.
    static int Quadrant(double ADX, double ADY);
};

// Candidate search of the list form: empties ACoordsUse, sets ASearchExtent to
// the box around the node (radius + 1 on each axis) and adds the index's
// points inside it.
void GetCandidates2D(double AX, double AY, const TekIDWParameters &AParams, TqmCoords *ACoordsUse,
                     TqmExtent *ASearchExtent, TqmQuadTree *AQuadTree);
void GetCandidates3D(double AX, double AY, double AZ, const TekIDWParameters &AParams, TqmCoords *ACoordsUse,
                     TqmExtent *ASearchExtent, TqmOcTree *AOcTree);
// Estimates of the list form on the candidates of the searches above.
double EstimateNN2D(double AX, double AY, const TekIDWParameters &AParams, double ABlankValue,
                    const TqmCoords *ACoordsUse);
double EstimateIDW3D(double AX, double AY, double AZ, const TekIDWParameters &AParams, double ABlankValue,
                     TqmCoords *ACoordsUse);
double EstimateNN3D(double AX, double AY, double AZ, const TekIDWParameters &AParams, double ABlankValue,
                    const TqmCoords *ACoordsUse);

// Per-thread working memory of the flat form.
struct TekEstimatorScratch
{
    struct Candidate
    {
        double D2; // squared distance without smoothing
        double Value;
        int Quadrant; // 0 none, 1..4 (2D) or 1..8 (3D)
    };
    std::vector<Candidate> Candidates;
};

// The points of a run in flat arrays, bucketed on a regular cell grid.
class TekInterpolationPoints
{
public:
    // Indexes ACoords (Easting, Northing and, with A3D, Elevation). The cell
    // size follows the search radii and the point density.
    void Build(const TqmCoords &ACoords, bool A3D, const TekIDWParameters &AParams);
    int Count() const { return int(FValue.size()); }
    // Index of the listed point that each indexed point came from.
    const std::vector<int> &ListIndex() const { return FListIndex; }

    // AMask (by list index, may be null): only points whose mask entry is
    // non-zero are used.
    double EstimateIDW2D(double AX, double AY, const TekIDWParameters &AParams, double ABlankValue,
                         TekEstimatorScratch &AScratch, const std::uint8_t *AMask = nullptr) const;
    double EstimateNN2D(double AX, double AY, const TekIDWParameters &AParams, double ABlankValue) const;
    double EstimateIDW3D(double AX, double AY, double AZ, const TekIDWParameters &AParams, double ABlankValue,
                         TekEstimatorScratch &AScratch) const;
    double EstimateNN3D(double AX, double AY, double AZ, const TekIDWParameters &AParams, double ABlankValue) const;

private:
    // The bucket ranges around a node (box of radius + 1, clipped).
    void CellRange(double AX, double AY, double AZ, const TekIDWParameters &AParams, int &AX0, int &AX1, int &AY0,
                   int &AY1, int &AZ0, int &AZ1) const;

    bool F3D = false;
    double FMinX = 0, FMinY = 0, FMinZ = 0;
    double FCellX = 1, FCellY = 1, FCellZ = 1;
    int FNX = 1, FNY = 1, FNZ = 1;
    std::vector<std::int64_t> FStart; // bucket b holds points [FStart[b], FStart[b + 1])
    std::vector<double> FX, FY, FZ, FValue;
    std::vector<int> FListIndex;
};

// The weighted mean of the scratch's candidates under the count rules; the
// candidates' order is changed. AQuadrants is 4 (2D) or 8 (3D).
double IDWFromCandidates(TekEstimatorScratch &AScratch, const TekIDWParameters &AParams, double ABlankValue,
                         int AQuadrants, double ACoincidentWeight);
