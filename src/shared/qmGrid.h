#pragma once
// Regular 2D/3D node grid with Single, Double, Byte and Word values and the
// readers and writers of its file formats.
//
// Storage: one flat buffer per value type (only the buffer of the grid's
// value type holds values). Node (X, Y, Z) lies at index
//   X + NumNodesX * (Y + NumNodesY * Z)
// so X runs fastest, then Y, then Z: a row of one layer is contiguous, which
// is the node order of every grid file format. Bulk loops use the raw
// pointers (ValuesSingle(), RowDouble(Y, Z), ...) instead of per-node calls.

#include "kvErrors.h"
#include "qmMath.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

class TqmIntervals;

// Errors of grid operations ("Inconsistent grid node counts", refusals).
class EGridError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// Errors while recognising, reading or writing a grid file.
class EGridFileError : public EGridError
{
public:
    using EGridError::EGridError;
};

enum class TGridValueType : std::uint8_t { gvtSingle = 0, gvtDouble = 1, gvtByte = 2, gvtWord = 3 };

enum class TGridFileFormat : std::uint8_t {
    gffNone = 0,
    gffSurferASCII = 1,
    gffSurferBin6 = 2,
    gffSurferBin7 = 3,
    gffArcASCII = 4,
    gffGRD3ASCII = 5,
    gffGRD3Binary = 6,
    gffVerticalMapper = 7
};

// Allocator that leaves new elements uninitialised when no value is given, so
// that a reader which overwrites every node does not pay for zero-filling.
template <class T> struct TGridNoInitAllocator : std::allocator<T>
{
    template <class U> struct rebind
    {
        using other = TGridNoInitAllocator<U>;
    };
    TGridNoInitAllocator() noexcept = default;
    template <class U> TGridNoInitAllocator(const TGridNoInitAllocator<U> &) noexcept {}
    template <class U> void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T> using TGridBuffer = std::vector<T, TGridNoInitAllocator<T>>;

// A flat value array with its node counts; the layout of TGrid's storage.
template <class T> struct TGridValues
{
    std::int32_t NumNodesX = 0;
    std::int32_t NumNodesY = 0;
    std::int32_t NumNodesZ = 0;
    TGridBuffer<T> Values; // NumNodesX * NumNodesY * NumNodesZ values, X fastest
};

using TGridValuesSingle = TGridValues<float>;
using TGridValuesDouble = TGridValues<double>;
using TGridValuesByte = TGridValues<std::uint8_t>;
using TGridValuesWord = TGridValues<std::uint16_t>;

// Visibility callback of a grid's owner:
// (Easting, Northing, Elevation, Value, UseValueLimits, UseSurfaceLimits, UseRegionLimits).
using TOnIsVisible = std::function<bool(double, double, double, double, bool, bool, bool)>;

struct TGridNodeRecord
{
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Z = 0;
};
using TGridNodeRecords = std::vector<TGridNodeRecord>;

class TGrid
{
public:
    // Blank of Single and Double grids: the single-precision 1.70141e38 widened.
    static constexpr float SingleBlank = 1.70141e38f;
    static constexpr double DoubleBlank = static_cast<double>(1.70141e38f); // 1.701410009187828e38
    static constexpr std::uint8_t ByteBlank = 255;
    static constexpr std::uint16_t WordBlank = 65535;

    // ---- Construction -------------------------------------------------------
    TGrid();
    explicit TGrid(TGridValueType AGridValueType);
    explicit TGrid(const QString &AFileName);
    TGrid(const QString &AFileName, bool AHeaderOnly);
    TGrid(const QString &AFileName, bool AHeaderOnly, TGridValueType AGridValueType);
    ~TGrid();
    TGrid(const TGrid &) = delete;
    TGrid &operator=(const TGrid &) = delete;
    TGrid(TGrid &&) noexcept = default;
    TGrid &operator=(TGrid &&) noexcept = default;

    void InitGrid(const TGrid &AGrid);
    void InitGrid(const TGrid &AGrid, TGridValueType AGridValueType);
    void InitGrid(double AMinX, double AMinY, double AMaxX, double AMaxY, std::int32_t ANumNodesX,
                  std::int32_t ANumNodesY);
    void InitGrid(double AMinX, double AMinY, double AMinZ, double AMaxX, double AMaxY, double AMaxZ,
                  std::int32_t ANumNodesX, std::int32_t ANumNodesY, std::int32_t ANumNodesZ,
                  TGridValueType AGridValueType);
    void InitGrid(double AMinX, double AMinY, double AMaxX, double AMaxY, double AMinValue, double AMaxValue,
                  std::int32_t ANumNodesX, std::int32_t ANumNodesY);
    void InitGrid(double AMinX, double AMinY, double AMinZ, double AMaxX, double AMaxY, double AMaxZ, double AMinValue,
                  double AMaxValue, std::int32_t ANumNodesX, std::int32_t ANumNodesY, std::int32_t ANumNodesZ,
                  TGridValueType AGridValueType);
    void InitGrid(double AMinX, double AMinY, double AMaxX, double AMaxY, std::int32_t ANumNodesX,
                  std::int32_t ANumNodesY, bool AllocateMemory);
    // As InitGrid of a 2D grid, but the values are left unset, for a maker
    // that writes every node itself.
    void InitGridUnset(double AMinX, double AMinY, double AMaxX, double AMaxY, std::int32_t ANumNodesX,
                       std::int32_t ANumNodesY);
    // The general form that all others call.
    void InitGrid(double AMinX, double AMinY, double AMinZ, double AMaxX, double AMaxY, double AMaxZ,
                  std::int32_t ANumNodesX, std::int32_t ANumNodesY, std::int32_t ANumNodesZ, bool AllocateMemory,
                  TGridValueType AGridValueType);
    void UpdateSizeProperties();
    void UnloadData();

    // ---- Node access (indices are not checked by the raw accessors) --------
    std::int64_t NodeIndex(std::int32_t X, std::int32_t Y, std::int32_t Z) const
    {
        return static_cast<std::int64_t>(X)
               + static_cast<std::int64_t>(FNumNodesX)
                     * (static_cast<std::int64_t>(Y) + static_cast<std::int64_t>(FNumNodesY) * Z);
    }
    double GetValue(std::int32_t X, std::int32_t Y) const { return GetValue(X, Y, 0); }
    double GetValue(std::int32_t X, std::int32_t Y, std::int32_t Z) const;
    float GetValueSingle(std::int32_t X, std::int32_t Y, std::int32_t Z) const
    {
        return FGridValuesSingle[NodeIndex(X, Y, Z)];
    }
    double GetValueDouble(std::int32_t X, std::int32_t Y, std::int32_t Z) const
    {
        return FGridValuesDouble[NodeIndex(X, Y, Z)];
    }
    std::uint8_t GetValueByte(std::int32_t X, std::int32_t Y, std::int32_t Z) const
    {
        return FGridValuesByte[NodeIndex(X, Y, Z)];
    }
    std::uint16_t GetValueWord(std::int32_t X, std::int32_t Y, std::int32_t Z) const
    {
        return FGridValuesWord[NodeIndex(X, Y, Z)];
    }
    void SetValue(std::int32_t X, std::int32_t Y, double Value) { SetValue(X, Y, 0, Value); }
    void SetValue(std::int32_t X, std::int32_t Y, std::int32_t Z, double Value);
    void SetValueBlank(std::int32_t X, std::int32_t Y, std::int32_t Z);
    bool NodeIndexValid(std::int32_t X, std::int32_t Y) const
    {
        return X >= 0 && X < FNumNodesX && Y >= 0 && Y < FNumNodesY;
    }
    bool NodeIndexValid(std::int32_t X, std::int32_t Y, std::int32_t Z) const
    {
        return NodeIndexValid(X, Y) && Z >= 0 && Z < FNumNodesZ;
    }
    bool NodeIsBlank(std::int32_t X, std::int32_t Y) const { return IsBlankValue(GetValue(X, Y)); }
    bool NodeIsBlank(std::int32_t X, std::int32_t Y, std::int32_t Z) const { return IsBlankValue(GetValue(X, Y, Z)); }
    bool IsBlankValue(double AValue) const
    {
        switch (FGridValueType) {
        case TGridValueType::gvtByte:
        case TGridValueType::gvtWord: return AValue == FBlankValue;
        case TGridValueType::gvtSingle:
        case TGridValueType::gvtDouble: return IsSurferBlankValue(AValue);
        }
        return false;
    }
    static bool IsSurferBlankValue(double AValue) { return AValue >= 1.7e38 && AValue <= 1.71e38; }
    bool IsColumnAllBlankValues(std::int32_t X, std::int32_t Y) const;

    // Flat storage for bulk loops. Null when the grid holds no values of that type.
    float *ValuesSingle() { return FGridValuesSingle.empty() ? nullptr : FGridValuesSingle.data(); }
    const float *ValuesSingle() const { return FGridValuesSingle.empty() ? nullptr : FGridValuesSingle.data(); }
    double *ValuesDouble() { return FGridValuesDouble.empty() ? nullptr : FGridValuesDouble.data(); }
    const double *ValuesDouble() const { return FGridValuesDouble.empty() ? nullptr : FGridValuesDouble.data(); }
    std::uint8_t *ValuesByte() { return FGridValuesByte.empty() ? nullptr : FGridValuesByte.data(); }
    const std::uint8_t *ValuesByte() const { return FGridValuesByte.empty() ? nullptr : FGridValuesByte.data(); }
    std::uint16_t *ValuesWord() { return FGridValuesWord.empty() ? nullptr : FGridValuesWord.data(); }
    const std::uint16_t *ValuesWord() const { return FGridValuesWord.empty() ? nullptr : FGridValuesWord.data(); }
    // Start of row Y of layer Z (NumNodesX contiguous values).
    float *RowSingle(std::int32_t Y, std::int32_t Z = 0) { return ValuesSingle() + NodeIndex(0, Y, Z); }
    const float *RowSingle(std::int32_t Y, std::int32_t Z = 0) const { return ValuesSingle() + NodeIndex(0, Y, Z); }
    double *RowDouble(std::int32_t Y, std::int32_t Z = 0) { return ValuesDouble() + NodeIndex(0, Y, Z); }
    const double *RowDouble(std::int32_t Y, std::int32_t Z = 0) const { return ValuesDouble() + NodeIndex(0, Y, Z); }
    std::uint8_t *RowByte(std::int32_t Y, std::int32_t Z = 0) { return ValuesByte() + NodeIndex(0, Y, Z); }
    const std::uint8_t *RowByte(std::int32_t Y, std::int32_t Z = 0) const { return ValuesByte() + NodeIndex(0, Y, Z); }
    std::uint16_t *RowWord(std::int32_t Y, std::int32_t Z = 0) { return ValuesWord() + NodeIndex(0, Y, Z); }
    const std::uint16_t *RowWord(std::int32_t Y, std::int32_t Z = 0) const { return ValuesWord() + NodeIndex(0, Y, Z); }
    // True when the value buffer of the grid's type is allocated.
    bool HasValues() const;

    // ---- Coordinate lookup --------------------------------------------------
    std::int32_t GetValueColumn(double XValue) const;
    std::int32_t GetValueRow(double YValue) const;
    std::int32_t GetValueLayer(double ZValue) const;
    std::int32_t GetZIndexAtLayer(double ZValue) const;
    double GetValueAt(double X, double Y) const { return GetValueAt(X, Y, 0.0, false); }
    double GetValueAt(double X, double Y, double Z) const { return GetValueAt(X, Y, Z, false); }
    double GetValueAt(double X, double Y, bool Interpolated) const { return GetValueAt(X, Y, 0.0, Interpolated); }
    double GetValueAt(double X, double Y, double Z, bool Interpolated) const;
    bool GetValueAt2(double X, double Y, double &Value) const;
    // False (DistanceZ 0) when the point lies outside the grid or its node is blank.
    bool GetDistanceZ(double X, double Y, double Z, double &DistanceZ) const;
    void PitchValue(double X, double Y, double Value);
    void PitchValue(double X, double Y, double Z, double Value);
    // The triangle of node coordinates and values around (XValue, YValue) used by
    // the interpolated lookup; false outside, on a blank vertex or on failure.
    bool GetInterpolationTriangle(double XValue, double YValue, double ZValue, double PX[3], double PY[3],
                                  double PZ[3]) const;

    // ---- Statistics ---------------------------------------------------------
    void UpdateValueProperties(bool AShowProgress = false);
    void UpdateNonBlankValues();
    void ResetValueProperties();
    void ResetNonBlankProperties();

    // ---- Bulk values --------------------------------------------------------
    void SetGridValues(TGridValuesSingle &&AGridValues);
    void SetGridValues(TGridValuesDouble &&AGridValues);
    void Fill(double FillValue);
    void FillBlanks();
    void SetGridValuesCopy(const TGrid &AGrid, bool AChangeGridValueType);
    void SetGridValuesCopy(const TGrid &AGrid, bool AChangeGridValueType, const TqmIntervals &AIntervals);
    bool GetValuesAtIndices(std::int32_t X, std::int32_t Y, TArrayOfSingle &Values, double &UTMX, double &UTMY) const;
    bool GetValuesAt(double X, double Y, TArrayOfSingle &Values) const;

    // Storage of file values into an extracted grid: node (X, Y, Z) of the file
    // goes to (X - SubGridOffsetX, Y - SubGridOffsetY, Z) when that column and
    // row exist; the value is stored unconverted.
    void SetSubGridValue(std::int32_t X, std::int32_t Y, std::int32_t Z, float Value);
    void SetSubGridValue(std::int32_t X, std::int32_t Y, std::int32_t Z, double Value);
    void SetSubGridValue(std::int32_t X, std::int32_t Y, std::int32_t Z, std::uint8_t Value);
    void SetSubGridValue(std::int32_t X, std::int32_t Y, std::int32_t Z, std::uint16_t Value);
    void SetSubGridValue(std::int32_t X, std::int32_t Y, float Value) { SetSubGridValue(X, Y, 0, Value); }
    void SetSubGridValue(std::int32_t X, std::int32_t Y, double Value) { SetSubGridValue(X, Y, 0, Value); }

    // ---- Files ---------------------------------------------------------------
    void Open(const QString &AFileName);
    void Open(const QString &AFileName, bool AHeaderOnly);
    void Save();
    void Save(bool AShowProgress);
    void Save(TGridFileFormat AGridFileFormat, const QString &AFileName, bool AShowProgress);
    void SaveSurferASCII(const QString &AFileName);
    void SaveSurferBinary7(const QString &AFileName);
    void SaveGRD3Binary(const QString &AFileName);
    // Returns false when the user stopped the writing; the old file is then kept.
    bool SaveGRD3Binary(const QString &AFileName, bool AShowProgress);
    void SaveGRD3(const QString &AFileName);
    void SaveGRD3(const QString &AFileName, bool AShowProgress);
    void SaveGRD3ASCII(const QString &AFileName);
    void SaveArcASCII(const QString &AFileName);
    void SaveVerticalMapper(const QString &AFileName);
    void UpdateSource(const TGrid &ASubGrid);
    void UpdateSourceSurferASCII(const TGrid &ASubGrid);
    void UpdateSourceSurferBinary7(const TGrid &ASubGrid);
    void UpdateSourceGRD3Binary(const TGrid &ASubGrid);

    // ---- Properties ----------------------------------------------------------
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &AValue) { FFileName = AValue; }
    std::int32_t Version() const { return FVersion; }
    void SetVersion(std::int32_t AValue) { FVersion = AValue; }
    std::int32_t HeaderSize() const { return FHeaderSize; }
    const QString &FloatFormat() const { return FFloatFormat; }
    TGridFileFormat GridFileFormat() const { return FGridFileFormat; }
    TGridValueType GridValueType() const { return FGridValueType; }
    QString GridValueTypeString() const;
    std::int32_t GridValueSize() const { return FGridValueSize; }
    bool HeaderOnly() const { return FHeaderOnly; }
    bool UpdateValueProps() const { return FUpdateValueProps; }
    void SetUpdateValueProps(bool AValue) { FUpdateValueProps = AValue; }
    bool IsCommaSep() const { return FIsCommaSep; }
    const QString &CacheFileName() const { return FCacheFileName; }
    void SetCacheFileName(const QString &AValue) { FCacheFileName = AValue; }
    bool ExtractedGrid() const { return FExtractedGrid; }
    bool ExtractedSlice() const { return FExtractedSlice; }
    std::int32_t ExtractedSliceIdx() const { return FExtractedSliceIdx; }
    std::int32_t SubGridOffsetX() const { return FSubGridOffsetX; }
    std::int32_t SubGridOffsetY() const { return FSubGridOffsetY; }
    void SetSubGridOffsetX(std::int32_t AValue) { FSubGridOffsetX = AValue; }
    void SetSubGridOffsetY(std::int32_t AValue) { FSubGridOffsetY = AValue; }

    // Cached statistics: computed on first use after a reset.
    double MinValue();
    double MaxValue();
    double MeanValue();
    bool HasBlankValues();
    void SetMinValue(double AValue) { FMinValue = AValue; }
    void SetMaxValue(double AValue) { FMaxValue = AValue; }
    double MinXNonBlank();
    double MaxXNonBlank();
    double MinYNonBlank();
    double MaxYNonBlank();
    double MinZNonBlank();
    double MaxZNonBlank();

    double BlankValue() const { return FBlankValue; }
    double ValueLimitMin() const { return FValueLimitMin; }
    double ValueLimitMax() const { return FValueLimitMax; }

    double MinX() const { return FMinX; }
    double MaxX() const { return FMaxX; }
    double MinY() const { return FMinY; }
    double MaxY() const { return FMaxY; }
    double MinZ() const { return FMinZ; }
    double MaxZ() const { return FMaxZ; }
    // Writing a bound or a count re-initialises the grid (values are lost):
    // X and Y as a 2D grid, Z as a 3D grid.
    void SetMinX(double AValue);
    void SetMaxX(double AValue);
    void SetMinY(double AValue);
    void SetMaxY(double AValue);
    void SetMinZ(double AValue);
    void SetMaxZ(double AValue);
    std::int32_t NumNodesX() const { return FNumNodesX; }
    std::int32_t NumNodesY() const { return FNumNodesY; }
    std::int32_t NumNodesZ() const { return FNumNodesZ; }
    void SetNumNodesX(std::int32_t AValue);
    void SetNumNodesY(std::int32_t AValue);
    void SetNumNodesZ(std::int32_t AValue);
    std::int64_t NumNodes() const { return static_cast<std::int64_t>(FNumNodesX) * FNumNodesY * FNumNodesZ; }
    double NodeSpacingX() const { return FNodeSpacingX; }
    double NodeSpacingY() const { return FNodeSpacingY; }
    double NodeSpacingZ() const { return FNodeSpacingZ; }
    double VoxelVolume() const { return FNodeSpacingX * FNodeSpacingY * FNodeSpacingZ; }
    // Value storage in kilobytes.
    std::int64_t MemoryUsage() const { return FMemoryUsage; }
    bool Is2D() const { return FIs2D; }
    bool Is3D() const { return FIs3D; }
    bool Discrete() const
    {
        return FGridValueType == TGridValueType::gvtByte || FGridValueType == TGridValueType::gvtWord;
    }
    bool Empty() const { return FNumNodesX == 0 || FNumNodesY == 0; }
    double Width() const { return FMaxX - FMinX; }
    double Height() const { return FMaxY - FMinY; }
    double Depth() const { return FMaxZ - FMinZ; }

    double CellMidX(std::int32_t X) const { return FMinX + X * FNodeSpacingX; }
    double CellMidY(std::int32_t Y) const { return FMinY + Y * FNodeSpacingY; }
    double CellMidZ(std::int32_t Z) const { return FIs3D ? FMinZ + Z * FNodeSpacingZ : 0.0; }
    double CellLeft(std::int32_t X) const { return CellMidX(X) - FNodeSpacingX / 2; }
    double CellRight(std::int32_t X) const { return CellMidX(X) + FNodeSpacingX / 2; }
    double CellBottom(std::int32_t Y) const { return CellMidY(Y) - FNodeSpacingY / 2; }
    double CellTop(std::int32_t Y) const { return CellMidY(Y) + FNodeSpacingY / 2; }
    double CellFloor(std::int32_t Z) const { return FMinZ + Z * FNodeSpacingZ - FNodeSpacingZ / 2; }
    double CellCeil(std::int32_t Z) const { return FMinZ + Z * FNodeSpacingZ + FNodeSpacingZ / 2; }
    double CellsLeft() const { return CellLeft(0); }
    double CellsRight() const { return CellRight(FNumNodesX - 1); }
    double CellsBottom() const { return CellBottom(0); }
    double CellsTop() const { return CellTop(FNumNodesY - 1); }
    double CellsFloor() const { return CellFloor(0); }
    double CellsCeil() const { return CellCeil(FNumNodesZ - 1); }

    bool SourceEdgeMinX() const { return FSourceEdgeMinX; }
    bool SourceEdgeMaxX() const { return FSourceEdgeMaxX; }
    bool SourceEdgeMinY() const { return FSourceEdgeMinY; }
    bool SourceEdgeMaxY() const { return FSourceEdgeMaxY; }
    bool SourceEdgeMinZ() const { return FSourceEdgeMinZ; }
    bool SourceEdgeMaxZ() const { return FSourceEdgeMaxZ; }

    const TOnIsVisible &OnIsVisible() const { return FOnIsVisible; }
    void SetOnIsVisible(TOnIsVisible AValue) { FOnIsVisible = std::move(AValue); }

    // ---- Operations and queries (qmGridOps.cpp) ------------------------------
    enum class TRegionGrowMode : std::uint8_t { rgmFace = 0, rgmFaceEdge = 1, rgmFaceEdgeCorner = 2 };

    // Copies the source's values into the nodes both grids share (the source's
    // origin rounded to this grid's nodes; equal spacings assumed).
    void PasteGrid(const TGrid &ASourceGrid);
    // Makes this grid a copy of ASource (geometry, values, file properties).
    void Assign(const TGrid &ASource);
    // The nodes of a box, read from memory or straight from the source file; a
    // box that misses the grid gives a grid without nodes. Owned by the caller.
    std::unique_ptr<TGrid> ExtractGrid(double AMinX, double AMaxX, double AMinY, double AMaxY, bool AUpdateValueProps);
    // One layer of a GRD3 grid as a 2D Double grid; nullptr for other formats.
    std::unique_ptr<TGrid> ExtractGridSlice(std::int32_t ASliceIndex);
    void OffsetGridX(double ADeltaX);
    void OffsetGridY(double ADeltaY);

    void GetExtentNodes(class TqmExtent *AExtent) const;
    void GetExtentCells(class TqmExtent *AExtent) const;
    bool SameGeometryAs(const TGrid &AGrid) const;
    bool IsWithinGrid(const TGrid &AGrid) const;

    bool NodeNextToBlank(std::int32_t X, std::int32_t Y, std::int32_t Level) const;
    // Bits of the cube positions (bit n: position n of TqmCubeTopology) among the
    // groups asked for whose node is outside the grid or blank; see
    // GetGridNodeTopology in qmGridOps.h for the set form.
    std::uint64_t GetGridNodeTopologyBits(std::int32_t AX, std::int32_t AY, std::int32_t AZ, bool ACenter, bool AFaces,
                                          bool AEdges, bool ACorners) const;
    double GetClosestValue(std::int32_t X, std::int32_t Y, std::int32_t SearchRad) const;
    double GetClosestValue(std::int32_t X, std::int32_t Y, std::int32_t SearchRad, std::int32_t &XX,
                           std::int32_t &YY) const;
    double GetMeanValueBox(std::int32_t X, std::int32_t Y, std::int32_t Z, std::int32_t SearchRad) const;
    bool GetMinMaxValueExtent(const class TqmExtent &AExtent, double &AMinValue, double &AMaxValue) const;

    void GetValuesOnLine(const struct TCoordDblXY &Point1, const struct TCoordDblXY &Point2, class TqmCoords &Coords,
                         double &StepLength) const;
    void GetSymbolsUsed(const class TqmSymbols &ASymbols, class TqmSymbols &ASymbolsUsed) const;
    void GetSymbolStatistics(const class TqmSymbols &ASymbols, double AVolumeConversionFactor,
                             const QString &AVolumeUnitLabel, QStringList &AStrings) const;

    // Selection into a Byte on/off grid of the same node counts: 0 excluded,
    // 1 candidate, 2 and more selected.
    void SelectNodesValue(TGrid &AOnOffGrid, double AMinValue, double AMaxValue) const;
    void SelectNodesValue(TGrid &AOnOffGrid, double AMinValue, double AMaxValue, std::int32_t AStartX,
                          std::int32_t AStartY, std::int32_t AStartZ, std::int32_t AStopX, std::int32_t AStopY,
                          std::int32_t AStopZ) const;
    void SelectNodesRegionGrow(TGrid &AOnOffGrid, double AMinValue, double AMaxValue, std::int32_t ASeedX,
                               std::int32_t ASeedY, std::int32_t ASeedZ, TRegionGrowMode AGrowMode) const;

    void GetGridInfo(QStringList &AStrings) const;
    // Summary of a 2D grid with the area, mean and volume of its non-blank nodes.
    static void GetGridVolumeInfo(QStringList &AStrings, TGrid &AGrid);
    // Area, volume and mean thickness of the part of ATopGrid above ABottomGrid,
    // inside APolygon when one is given.
    static void GetDifferenceVolume(const TGrid *ATopGrid, const TGrid *ABottomGrid, const class TqmCoords *APolygon,
                                    double &AArea, double &AVolume, double &AThickness);

    // ---- Painting (qmGridPaint.cpp) ------------------------------------------
    enum class TGridSliceOrientation : std::uint8_t { gsoXY = 0, gsoZX = 1, gsoZY = 2 };

    // Pictures of the grid, north up (node row 0 is the bottom row). Each form
    // sizes the image itself and keeps its pixel format (a null image becomes
    // 32-bit RGB). Colours are 0x00BBGGRR values; blank or hidden nodes get
    // BlankColor.
    // Mask: Color where the layer containing AtZ has a value.
    void PaintToBitmap(class QImage &Bitmap, std::int32_t BlankColor, std::int32_t Color);
    void PaintToBitmap(class QImage &Bitmap, std::int32_t BlankColor, std::int32_t Color, double AtZ);
    void PaintToBitmap(class QImage &Bitmap, std::int32_t BlankColor, const class TqmSymbols *Symbols);
    void PaintToBitmap(class QImage &Bitmap, std::int32_t BlankColor, const class TqmColorScale *ColorScale,
                       std::int32_t SubSamp);
    void PaintToBitmap(class QImage &Bitmap, std::int32_t BlankColor, const class TqmColorScale *ColorScale,
                       std::int32_t SubSamp, const class TqmSymbols *Symbols);
    // General form: one pixel per node (SubSamp 1) or SubSamp - 1 interpolated
    // pixels between nodes; colour scale first, then symbols, else grey. With
    // AElevationMode false the picture follows the surface ASliceing2DGrid
    // lowered by AGridOffset.
    void PaintToBitmap(class QImage &Bitmap, std::int32_t BlankColor, const class TqmColorScale *ColorScale,
                       std::int32_t SubSamp, const class TqmSymbols *Symbols, double AtZ, bool AElevationMode,
                       const TGrid *ASliceing2DGrid, double AGridOffset);
    // One layer, row or column of a 3D grid, one pixel per node, top layer up.
    void PaintToBitmap(class QImage &Bitmap, std::int32_t BlankColor, TGridSliceOrientation SliceOrientation,
                       std::int32_t SliceIndex, const class TqmColorScale *ColorScale);
    void PaintToBitmap(class QImage &Bitmap, std::int32_t BlankColor, TGridSliceOrientation SliceOrientation,
                       std::int32_t SliceIndex, const class TqmSymbols *Symbols);
    void PaintToBitmap(class QImage &Bitmap, std::int32_t BlankColor, TGridSliceOrientation SliceOrientation,
                       std::int32_t SliceIndex, const class TqmColorScale *ColorScale, const class TqmSymbols *Symbols);

private:
    void SetGridValueType(TGridValueType AGridValueType);
    // The general InitGrid; AZeroFill false leaves new values uninitialised for
    // readers that write every node.
    void InitGridInternal(double AMinX, double AMinY, double AMinZ, double AMaxX, double AMaxY, double AMaxZ,
                          std::int32_t ANumNodesX, std::int32_t ANumNodesY, std::int32_t ANumNodesZ,
                          bool AllocateMemory, TGridValueType AGridValueType, bool AZeroFill);
    void ReleaseValues();
    // Allocates the buffer of the value type for the current node counts;
    // zero-filled unless the caller overwrites every node itself.
    void AllocateValues(bool AZeroFill);
    template <class T> void AdoptValues(TGridValues<T> &&AValues, TGridBuffer<T> &ATarget, TGridValueType AType);

    // Readers (three modes: full, header only, extracted box).
    void OpenSurferASCII(const QString &AFileName);
    void OpenSurferBinary6(const QString &AFileName);
    void OpenSurferBinary7(const QString &AFileName);
    void OpenArcASCII(const QString &AFileName);
    void OpenGRD3ASCII(const QString &AFileName);
    void OpenGRD3Binary(const QString &AFileName);
    void OpenVerticalMapper(const QString &AFileName);
    // Shared steps of the extracted-box reads.
    // Offsets of this (extracted) grid in a file grid whose first node is at
    // (AFileMinX, AFileMinY) with the given spacings.
    // Keeps the file's spacing of an axis that has one node only.
    void KeepSingleNodeSpacing(double AFileSpacingX, double AFileSpacingY);
    void ComputeSubGridOffsets(double AFileMinX, double AFileMinY, double AFileSpacingX, double AFileSpacingY);
    void SetSourceEdgeFlags(double AFileMinX, double AFileMaxX, double AFileMinY, double AFileMaxY);
    // Stores a file value into a full grid of any value type (blank already mapped).
    void StoreFileValue(std::int64_t AIndex, double AValue);

    QString FFileName;
    std::int32_t FVersion = 1;
    std::int32_t FHeaderSize = 0;
    QString FFloatFormat;
    TGridFileFormat FGridFileFormat = TGridFileFormat::gffNone;
    TGridValueType FGridValueType = TGridValueType::gvtDouble;
    std::int32_t FGridValueSize = 8;
    bool FHeaderOnly = false;
    bool FUpdateValueProps = true;
    bool FIsCommaSep = false;
    QString FCacheFileName;
    bool FExtractedGrid = false;
    std::int32_t FSubGridOffsetX = 0;
    std::int32_t FSubGridOffsetY = 0;
    bool FExtractedSlice = false;
    std::int32_t FExtractedSliceIdx = 0;
    TGridBuffer<float> FGridValuesSingle;
    TGridBuffer<double> FGridValuesDouble;
    TGridBuffer<std::uint8_t> FGridValuesByte;
    TGridBuffer<std::uint16_t> FGridValuesWord;
    // Node counts of the value array held (the array may be older than the geometry).
    std::int32_t FArrayNumNodesX = 0;
    std::int32_t FArrayNumNodesY = 0;
    std::int32_t FArrayNumNodesZ = 0;
    double FMinValue = 0;
    double FMaxValue = 0;
    double FMeanValue = 0;
    double FMinXNonBlank = 0;
    double FMaxXNonBlank = 0;
    double FMinYNonBlank = 0;
    double FMaxYNonBlank = 0;
    double FMinZNonBlank = 0;
    double FMaxZNonBlank = 0;
    bool FHasBlankValues = false;
    double FBlankValue = DoubleBlank;
    double FValueLimitMax = 0;
    double FValueLimitMin = 0;
    double FMinX = 0;
    double FMaxX = 0;
    double FMinY = 0;
    double FMaxY = 0;
    double FMinZ = 0;
    double FMaxZ = 0;
    std::int32_t FNumNodesX = 0;
    std::int32_t FNumNodesY = 0;
    std::int32_t FNumNodesZ = 0;
    double FNodeSpacingX = 0;
    double FNodeSpacingY = 0;
    double FNodeSpacingZ = 0;
    // The spacing a file gives for an axis of one node (0 when it gives none):
    // such an axis has no span to take a spacing from.
    double FSingleNodeSpacingX = 0;
    double FSingleNodeSpacingY = 0;
    bool FIs2D = true;
    bool FIs3D = false;
    std::int64_t FMemoryUsage = 0;
    bool FSourceEdgeMinX = true;
    bool FSourceEdgeMaxX = true;
    bool FSourceEdgeMinY = true;
    bool FSourceEdgeMaxY = true;
    bool FSourceEdgeMinZ = true;
    bool FSourceEdgeMaxZ = true;
    TOnIsVisible FOnIsVisible;

    // ---- Text exports (qmGridExport.cpp) ---------------------------------------
public:
    // Point lists of the non-blank nodes: ";"-separated CSV, fixed-width
    // columns and TRP text (ends with "END"). "." decimals, CR LF lines.
    void SaveCSV(const QString &AFileName);
    void SaveCSV(const QString &AFileName, bool AShowProgress, bool AIncludeHeader);
    void SaveSpace(const QString &AFileName, bool AShowProgress);
    void SaveTRP(const QString &AFileName, bool AShowProgress);
    // Save dialogs with the grid formats; a chosen name that leads to an
    // existing file of ABlockFiles (the same file, however the name spells
    // it) is refused with ABlockPromt. Returns the file written, or "".
    QString ExportDialog2D();
    QString ExportDialog2D(const QString &ADialogTitle);
    QString ExportDialog2D(const QString &ADialogTitle, const QString &ABlockPromt, const QStringList *ABlockFiles);
    QString ExportDialog3D();
    QString ExportDialog3D(const QString &ADialogTitle);
    QString ExportDialog3D(const QString &ADialogTitle, const QString &ABlockPromt, const QStringList *ABlockFiles);
    // The save dialog the export dialogs show: title, filter text
    // ("Desc|*.ext|..."), default extension; the answer is the chosen file
    // name and the 1-based filter index, false when cancelled. A handler set
    // here (tests, batch runs) answers instead of the standard save dialog.
    struct TExportSaveDialog
    {
        QString Title;
        QString Filter;
        QString DefaultExt;
        QString FileName;
        int FilterIndex = 1;
    };
    using TExportSaveDialogHandler = std::function<bool(TExportSaveDialog &ADialog)>;
    static TExportSaveDialogHandler SetExportSaveDialogHandler(TExportSaveDialogHandler AHandler);

private:
    QString ExportDialog(bool A3D, const QString &ADialogTitle, const QString &ABlockPromt,
                         const QStringList *ABlockFiles);
};
