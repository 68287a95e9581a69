#pragma once
// Iso-surface extraction from a regular 3D grid by marching cubes.
//
// Corner numbering of a cell, as node index offsets (dX, dY, dZ) from the cell's
// lowest node: 0 (0,0,0), 1 (1,0,0), 2 (1,0,1), 3 (0,0,1), 4 (0,1,0), 5 (1,1,0),
// 6 (1,1,1), 7 (0,1,1). Edges: 0 0-1, 1 1-2, 2 2-3, 3 3-0, 4 4-5, 5 5-6, 6 6-7,
// 7 7-4, 8 0-4, 9 1-5, 10 2-6, 11 3-7.
//
// The cells are streamed: node values are read a block of X slabs at a time (at
// most 8 MB of values, at least two slabs), never the whole grid, and no record
// is built per node; values in memory (a loaded grid) are read in place. Each
// node is first classified (below the iso value or not) into bit rows, so that
// cells whose corners are all on one side are passed over 64 at a time; only
// crossed cells read their corner values. Triangles are reported in cell order
// (X outermost, then Y, Z innermost), each edge point computed from the cell's
// own corners exactly as InterpolateEdge does, however many threads work. For
// values in memory the triangles are counted first and then written by the
// threads straight to their places in the output.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class TGrid;

struct TMCCoord
{
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

// Source of node values for the streaming pass: the node coordinates per axis and a
// routine that fills the values of one X slab (index j * nz + k).
struct TMCSource
{
    int NumNodesX = 0;
    int NumNodesY = 0;
    int NumNodesZ = 0;
    std::vector<double> NodeX; // NumNodesX entries
    std::vector<double> NodeY; // NumNodesY entries
    std::vector<double> NodeZ; // NumNodesZ entries
    double BlankValue = 1.70141e38;
    std::function<bool(double)> IsBlank; // optional; default: never blank
    std::function<void(int AIndexX, double *ASlab)> FillSlab;
    // Optional: fills ACount slabs from AIndexX on (faster for sources stored X fastest).
    std::function<void(int AIndexX, int ACount, double *const *ASlabs)> FillSlabs;
    // Optional: the values in memory, X fastest (index (k * ny + j) * nx + i), read
    // in place instead of through slabs. Must stay valid during Execute.
    enum class TValueType { Single, Double, Byte, Word };
    const void *Values = nullptr;
    TValueType ValuesType = TValueType::Single;
};

class TMarchingCubes
{
public:
    using TTriangleCreatedEvent = std::function<void(double X1, double Y1, double Z1, double X2, double Y2, double Z2,
                                                     double X3, double Y3, double Z3)>;
    // A batch of ACount triangles, 9 doubles each (x1 y1 z1 x2 y2 z2 x3 y3 z3), in the
    // same order and vertex order as OnTriangleCreated reports them.
    using TTrianglesCreatedEvent = std::function<void(const double *ACoords, std::size_t ACount)>;
    // Room for the next ACount triangles of the stream (9 * ACount doubles), asked for
    // before they are written; may be asked several times per Execute.
    using TTrianglesTargetEvent = std::function<double *(std::size_t ACount)>;
    using TNotifyEvent = std::function<void(TMarchingCubes *ASender)>;

    TMarchingCubes() = default;
    ~TMarchingCubes();
    TMarchingCubes(const TMarchingCubes &) = delete;
    TMarchingCubes &operator=(const TMarchingCubes &) = delete;

    // Binds the grid: node coordinates are taken now; node values are read per slab
    // during Execute. Value and Discrete must be set before (the discrete blank
    // substitute is Value - 1 as of this call).
    void Initialize(TGrid *AGrid);
    // Same for any node source (used by Initialize(TGrid*) and by callers with arrays).
    void Initialize(TMCSource ASource);
    void Execute();
    void CleanUp();

    TGrid *Grid() const { return FGrid; }
    double Value() const { return FValue; }
    void SetValue(double AValue) { FValue = AValue; }
    bool Discrete() const { return FDiscrete; }
    void SetDiscrete(bool ADiscrete) { FDiscrete = ADiscrete; }
    bool Initialized() const { return FInitialized; }

    TTriangleCreatedEvent OnTriangleCreated;
    TTrianglesCreatedEvent OnTrianglesCreated;
    // Optional: where the triangles go, in the order above (nullptr: nowhere). Values
    // in memory are written there directly, by several threads, without a copy; the
    // two events above are still called, for the triangles as written there.
    TTrianglesTargetEvent OnTrianglesTarget;
    TNotifyEvent OnFinished;

    // Cells visited by the last Execute.
    std::int64_t CellsProcessed() const { return FCellsProcessed; }
    std::int64_t TrianglesCreated() const { return FTrianglesCreated; }

    // The standard tables in the numbering above.
    static int EdgeMask(int ACase);
    // Edge numbers of the triangles of a case, three per triangle; returns the count of
    // numbers written to AEdges (at most 15).
    static int TriangleEdges(int ACase, int *AEdges);

    // Edge point between two corners (iso value AValue).
    static TMCCoord InterpolateEdge(const TMCCoord &pA, const TMCCoord &pB, double valA, double valB, double AValue);

private:
    void Flush(std::vector<double> &ABuffer);
    template <typename TCorners>
    void ProcessSlab(int AIndexX, const std::uint64_t *ABitsA, const std::uint64_t *ABitsB, const TCorners &ACorners,
                     std::vector<double> &AOut) const;
    void EmitCell(int i, int j, int k, const double *v, std::vector<double> &AOut) const;
    template <typename T> void ExecuteInPlace(const T *AValues);
    void ExecuteSlabs();
    void Report(const std::vector<double> &ATriangles, std::vector<double> &APending);

    TGrid *FGrid = nullptr;
    TMCSource FSource;
    double FValue = 0.0;
    double FBlankSubstitute = 0.0;
    bool FDiscrete = false;
    bool FInitialized = false;
    std::int64_t FCellsProcessed = 0;
    std::int64_t FTrianglesCreated = 0;
};
