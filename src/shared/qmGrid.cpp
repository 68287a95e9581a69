// Regular grid: construction, geometry, node access, interpolation and the
// lazily cached statistics.
#include "qmGrid.h"

#include "qmGridConvert.h"
#include "qmGridFileIO.h"
#include "qmTypes.h"

#include "kvLog.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

// Trunc of a double into the 32-bit index range; NaN and values beyond the
// range give an index that no grid holds.
std::int32_t TruncIndex(double AValue)
{
    // Casting a double outside the int range is undefined, so the range is tested first. The cast
    // cuts toward zero: 1.7 gives 1, and -0.4 gives 0 rather than -1. NaN fails both comparisons
    // and ends as INT32_MIN below.
    if (AValue > -2147483648.0 && AValue < 2147483648.0)
        return static_cast<std::int32_t>(AValue);
    return AValue > 0 ? INT32_MAX : INT32_MIN;
}

} // namespace

// ---- Construction -----------------------------------------------------------

TGrid::TGrid() : TGrid(TGridValueType::gvtDouble) {}

TGrid::TGrid(TGridValueType AGridValueType)
{
    // Sets the blank value and limits before anything else, because the InitGrid overloads without
    // a type argument reuse FGridValueType.
    SetGridValueType(AGridValueType);
}

TGrid::TGrid(const QString &AFileName) : TGrid(AFileName, false) {}

TGrid::TGrid(const QString &AFileName, bool AHeaderOnly) : TGrid(AFileName, AHeaderOnly, TGridValueType::gvtDouble) {}

TGrid::TGrid(const QString &AFileName, bool AHeaderOnly, TGridValueType AGridValueType) : TGrid(AGridValueType)
{
    // Has to be set before the file is opened: InitGridInternal reads it to skip the allocation,
    // and UpdateSizeProperties reads it to keep the node counts although no values are held.
    FHeaderOnly = AHeaderOnly;
    Open(AFileName);
}

TGrid::~TGrid() = default;

// Sets the constants that depend on the value type. It neither converts nor frees values, so
// callers that change the type have to replace the buffer as well.
void TGrid::SetGridValueType(TGridValueType AGridValueType)
{
    FGridValueType = AGridValueType;
    switch (AGridValueType) {
    case TGridValueType::gvtSingle:
        FGridValueSize = 4;
        FBlankValue = DoubleBlank;
        FValueLimitMin = -static_cast<double>(FLT_MAX);
        FValueLimitMax = static_cast<double>(FLT_MAX);
        break;
    case TGridValueType::gvtDouble:
        FGridValueSize = 8;
        FBlankValue = DoubleBlank;
        FValueLimitMin = -DBL_MAX;
        FValueLimitMax = DBL_MAX;
        break;
    case TGridValueType::gvtByte:
        FGridValueSize = 1;
        FBlankValue = ByteBlank;
        FValueLimitMin = 0;
        // The limits of the two integer types, 254 and 65534, stay one below the largest number
        // the type can hold.
        FValueLimitMax = 254;
        break;
    case TGridValueType::gvtWord:
        FGridValueSize = 2;
        FBlankValue = WordBlank;
        FValueLimitMin = 0;
        FValueLimitMax = 65534;
        break;
    }
    // Has to follow the switch: the cached statistics are marked as not computed by storing the
    // new FBlankValue in them.
    ResetValueProperties();
    ResetNonBlankProperties();
    FHasBlankValues = false;
}

void TGrid::ReleaseValues()
{
    // Swapping with an empty temporary hands the old storage to that temporary, which releases it
    // at the end of the statement. All four buffers are emptied, so no values of an earlier type
    // remain.
    TGridBuffer<float>().swap(FGridValuesSingle);
    TGridBuffer<double>().swap(FGridValuesDouble);
    TGridBuffer<std::uint8_t>().swap(FGridValuesByte);
    TGridBuffer<std::uint16_t>().swap(FGridValuesWord);
    FArrayNumNodesX = FArrayNumNodesY = FArrayNumNodesZ = 0;
}

// Fills only the buffer of the current value type. The array counts record the shape of that
// buffer, and UpdateSizeProperties later takes the grid's node counts from them.
void TGrid::AllocateValues(bool AZeroFill)
{
    const std::int64_t n = NumNodes();
    FArrayNumNodesX = FNumNodesX;
    FArrayNumNodesY = FNumNodesY;
    FArrayNumNodesZ = FNumNodesZ;
    // A count of 0 in one direction, such as 10 x 0 x 1, means no buffer at all.
    // UpdateSizeProperties then sets all three node counts to 0 unless the grid is header-only.
    if (n <= 0) {
        FArrayNumNodesX = FArrayNumNodesY = FArrayNumNodesZ = 0;
        return;
    }
    auto alloc = [&](auto &buffer) {
        using T = typename std::decay_t<decltype(buffer)>::value_type;
        if (AZeroFill)
            buffer.assign(static_cast<std::size_t>(n), T(0));
        else
            buffer.resize(static_cast<std::size_t>(n));
    };
    switch (FGridValueType) {
    case TGridValueType::gvtSingle: alloc(FGridValuesSingle); break;
    case TGridValueType::gvtDouble: alloc(FGridValuesDouble); break;
    case TGridValueType::gvtByte: alloc(FGridValuesByte); break;
    case TGridValueType::gvtWord: alloc(FGridValuesWord); break;
    }
}

bool TGrid::HasValues() const
{
    // Looks only at the buffer of the current type, so the answer is also false when values of
    // another type are still held.
    switch (FGridValueType) {
    case TGridValueType::gvtSingle: return !FGridValuesSingle.empty();
    case TGridValueType::gvtDouble: return !FGridValuesDouble.empty();
    case TGridValueType::gvtByte: return !FGridValuesByte.empty();
    case TGridValueType::gvtWord: return !FGridValuesWord.empty();
    }
    return false;
}

void TGrid::InitGrid(const TGrid &AGrid)
{
    InitGrid(AGrid, AGrid.FGridValueType);
}

void TGrid::InitGrid(const TGrid &AGrid, TGridValueType AGridValueType)
{
    // Copies the extent and the shape, not the values: the new nodes are zero. The arguments are
    // passed by value, so a grid can even be initialised from itself.
    InitGrid(AGrid.FMinX, AGrid.FMinY, AGrid.FMinZ, AGrid.FMaxX, AGrid.FMaxY, AGrid.FMaxZ, AGrid.FNumNodesX,
             AGrid.FNumNodesY, AGrid.FNumNodesZ, true, AGridValueType);
}

void TGrid::InitGrid(double AMinX, double AMinY, double AMaxX, double AMaxY, std::int32_t ANumNodesX,
                     std::int32_t ANumNodesY)
{
    // The overloads without Z make a flat grid: one layer with Z running from 0 to 0, in the value
    // type the grid already has.
    InitGrid(AMinX, AMinY, 0, AMaxX, AMaxY, 0, ANumNodesX, ANumNodesY, 1, true, FGridValueType);
}

void TGrid::InitGrid(double AMinX, double AMinY, double AMinZ, double AMaxX, double AMaxY, double AMaxZ,
                     std::int32_t ANumNodesX, std::int32_t ANumNodesY, std::int32_t ANumNodesZ,
                     TGridValueType AGridValueType)
{
    InitGrid(AMinX, AMinY, AMinZ, AMaxX, AMaxY, AMaxZ, ANumNodesX, ANumNodesY, ANumNodesZ, true, AGridValueType);
}

void TGrid::InitGrid(double AMinX, double AMinY, double AMaxX, double AMaxY, double AMinValue, double AMaxValue,
                     std::int32_t ANumNodesX, std::int32_t ANumNodesY)
{
    InitGrid(AMinX, AMinY, AMaxX, AMaxY, ANumNodesX, ANumNodesY);
    // Has to come after InitGrid, which resets the statistics. MinValue() and MaxValue() then
    // answer with these numbers without a scan, until UpdateValueProperties runs and replaces
    // them, for example through MeanValue().
    FMinValue = AMinValue;
    FMaxValue = AMaxValue;
}

void TGrid::InitGrid(double AMinX, double AMinY, double AMinZ, double AMaxX, double AMaxY, double AMaxZ,
                     double AMinValue, double AMaxValue, std::int32_t ANumNodesX, std::int32_t ANumNodesY,
                     std::int32_t ANumNodesZ, TGridValueType AGridValueType)
{
    InitGrid(AMinX, AMinY, AMinZ, AMaxX, AMaxY, AMaxZ, ANumNodesX, ANumNodesY, ANumNodesZ, true, AGridValueType);
    FMinValue = AMinValue;
    FMaxValue = AMaxValue;
}

void TGrid::InitGrid(double AMinX, double AMinY, double AMaxX, double AMaxY, std::int32_t ANumNodesX,
                     std::int32_t ANumNodesY, bool AllocateMemory)
{
    // With AllocateMemory false the held buffer stays. Unless the grid is header-only,
    // UpdateSizeProperties then takes the node counts from that buffer, or 0 without one, instead
    // of the counts passed here.
    InitGrid(AMinX, AMinY, 0, AMaxX, AMaxY, 0, ANumNodesX, ANumNodesY, 1, AllocateMemory, FGridValueType);
}

void TGrid::InitGridUnset(double AMinX, double AMinY, double AMaxX, double AMaxY, std::int32_t ANumNodesX,
                          std::int32_t ANumNodesY)
{
    // Skips the zero fill, so the caller has to write each node before anything reads the grid.
    InitGridInternal(AMinX, AMinY, 0, AMaxX, AMaxY, 0, ANumNodesX, ANumNodesY, 1, true, FGridValueType, false);
}

void TGrid::InitGrid(double AMinX, double AMinY, double AMinZ, double AMaxX, double AMaxY, double AMaxZ,
                     std::int32_t ANumNodesX, std::int32_t ANumNodesY, std::int32_t ANumNodesZ, bool AllocateMemory,
                     TGridValueType AGridValueType)
{
    InitGridInternal(AMinX, AMinY, AMinZ, AMaxX, AMaxY, AMaxZ, ANumNodesX, ANumNodesY, ANumNodesZ, AllocateMemory,
                     AGridValueType, true);
}

void TGrid::InitGridInternal(double AMinX, double AMinY, double AMinZ, double AMaxX, double AMaxY, double AMaxZ,
                             std::int32_t ANumNodesX, std::int32_t ANumNodesY, std::int32_t ANumNodesZ,
                             bool AllocateMemory, TGridValueType AGridValueType, bool AZeroFill)
{
    // Checked before any field changes, so a refused call leaves the grid as it was. Zero counts
    // are accepted and give an empty grid.
    if (ANumNodesX < 0 || ANumNodesY < 0 || ANumNodesZ < 0)
        throw EGridError("Invalid grid node counts");
    // Comes before the allocation, which picks the buffer by FGridValueType.
    SetGridValueType(AGridValueType);
    FMinX = AMinX;
    FMinY = AMinY;
    FMinZ = AMinZ;
    FMaxX = AMaxX;
    FMaxY = AMaxY;
    FMaxZ = AMaxZ;
    FNumNodesX = ANumNodesX;
    FNumNodesY = ANumNodesY;
    FNumNodesZ = ANumNodesZ;
    if (AllocateMemory && !FHeaderOnly) {
        // The old buffers go first, so old and new values are never in memory together.
        ReleaseValues();
        AllocateValues(AZeroFill);
    }
    FSingleNodeSpacingX = FSingleNodeSpacingY = 0;
    // Nodes lie on both ends of the range, so n nodes span n - 1 steps: 0 to 100 with 11 nodes
    // gives a spacing of 10. One node or none gives 0, which avoids a division by zero.
    FNodeSpacingX = ANumNodesX > 1 ? (AMaxX - AMinX) / (ANumNodesX - 1) : 0.0;
    FNodeSpacingY = ANumNodesY > 1 ? (AMaxY - AMinY) / (ANumNodesY - 1) : 0.0;
    FNodeSpacingZ = ANumNodesZ > 1 ? (AMaxZ - AMinZ) / (ANumNodesZ - 1) : 0.0;
    UpdateSizeProperties();
}

// Brings node counts, spacing and the derived flags in line with the buffer. Call it after the
// buffer or the extent has changed. A header-only grid keeps the counts and spacing it was given,
// because it has no buffer to take them from.
void TGrid::UpdateSizeProperties()
{
    if (!FHeaderOnly) {
        if (HasValues()) {
            FNumNodesX = FArrayNumNodesX;
            FNumNodesY = FArrayNumNodesY;
            FNumNodesZ = FArrayNumNodesZ;
        } else {
            FNumNodesX = FNumNodesY = FNumNodesZ = 0;
        }
        // A single column has no distance to divide, so its spacing is taken from
        // FSingleNodeSpacingX, which InitGridInternal resets to 0.
        FNodeSpacingX = FNumNodesX > 1    ? (FMaxX - FMinX) / (FNumNodesX - 1)
                        : FNumNodesX == 1 ? FSingleNodeSpacingX
                                          : 0.0;
        FNodeSpacingY = FNumNodesY > 1    ? (FMaxY - FMinY) / (FNumNodesY - 1)
                        : FNumNodesY == 1 ? FSingleNodeSpacingY
                                          : 0.0;
        FNodeSpacingZ = FNumNodesZ > 1 ? (FMaxZ - FMinZ) / (FNumNodesZ - 1) : 0.0;
    }
    // A grid without layers is neither 2D nor 3D.
    FIs2D = FNumNodesZ == 1;
    FIs3D = FNumNodesZ > 1;
    // In units of 1024 bytes: 1024 x 1024 nodes of type double give 8192. For a header-only grid
    // it is the size the values would take.
    FMemoryUsage = NumNodes() * FGridValueSize / 1024;
}

void TGrid::UnloadData()
{
    // The geometry and the cached statistics survive. The flag set next stops later InitGrid calls
    // from allocating, and GetValue then answers blank for each node.
    ReleaseValues();
    FHeaderOnly = true;
}

// ---- Node access --------------------------------------------------------------

double TGrid::GetValue(std::int32_t X, std::int32_t Y, std::int32_t Z) const
{
    // The casts to unsigned let one comparison cover both ends: -1 becomes 4294967295 and fails
    // like an index that is too large.
    if (static_cast<std::uint32_t>(X) >= static_cast<std::uint32_t>(FNumNodesX)
        || static_cast<std::uint32_t>(Y) >= static_cast<std::uint32_t>(FNumNodesY)
        || static_cast<std::uint32_t>(Z) >= static_cast<std::uint32_t>(FNumNodesZ))
        return FBlankValue;
    const std::size_t i = static_cast<std::size_t>(NodeIndex(X, Y, Z));
    switch (FGridValueType) {
    // The index is compared with the buffer size as well, because a header-only grid has valid
    // node counts but an empty buffer.
    case TGridValueType::gvtSingle: return i < FGridValuesSingle.size() ? FGridValuesSingle[i] : FBlankValue;
    case TGridValueType::gvtDouble: return i < FGridValuesDouble.size() ? FGridValuesDouble[i] : FBlankValue;
    case TGridValueType::gvtByte: return i < FGridValuesByte.size() ? FGridValuesByte[i] : FBlankValue;
    case TGridValueType::gvtWord: return i < FGridValuesWord.size() ? FGridValuesWord[i] : FBlankValue;
    }
    return FBlankValue;
}

void TGrid::SetValue(std::int32_t X, std::int32_t Y, std::int32_t Z, double Value)
{
    // Neither the indices nor the buffer are checked here; callers test NodeIndexValid and
    // HasValues first, as PitchValue does. The cached statistics are not refreshed, so run
    // UpdateValueProperties after a series of writes.
    const std::size_t i = static_cast<std::size_t>(NodeIndex(X, Y, Z));
    switch (FGridValueType) {
    case TGridValueType::gvtSingle: FGridValuesSingle[i] = qmgrid::ToSingle(Value, FBlankValue); break;
    case TGridValueType::gvtDouble: FGridValuesDouble[i] = qmgrid::ToDouble(Value, FBlankValue); break;
    case TGridValueType::gvtByte: FGridValuesByte[i] = qmgrid::ToByte(Value); break;
    case TGridValueType::gvtWord: FGridValuesWord[i] = qmgrid::ToWord(Value); break;
    }
}

void TGrid::SetValueBlank(std::int32_t X, std::int32_t Y, std::int32_t Z)
{
    // Writes the blank constant of the storage type directly instead of converting FBlankValue.
    // The indices have to be valid, as for SetValue.
    const std::size_t i = static_cast<std::size_t>(NodeIndex(X, Y, Z));
    switch (FGridValueType) {
    case TGridValueType::gvtSingle: FGridValuesSingle[i] = SingleBlank; break;
    case TGridValueType::gvtDouble: FGridValuesDouble[i] = DoubleBlank; break;
    case TGridValueType::gvtByte: FGridValuesByte[i] = ByteBlank; break;
    case TGridValueType::gvtWord: FGridValuesWord[i] = WordBlank; break;
    }
}

bool TGrid::IsColumnAllBlankValues(std::int32_t X, std::int32_t Y) const
{
    // Stops at the first layer that holds a value. A grid without layers answers true, and a
    // column outside the grid reads FBlankValue in each layer.
    for (std::int32_t z = 0; z < FNumNodesZ; ++z)
        if (!IsBlankValue(GetValue(X, Y, z)))
            return false;
    return true;
}

QString TGrid::GridValueTypeString() const
{
    switch (FGridValueType) {
    case TGridValueType::gvtSingle: return QStringLiteral("Single");
    case TGridValueType::gvtDouble: return QStringLiteral("Double");
    case TGridValueType::gvtByte: return QStringLiteral("Byte");
    case TGridValueType::gvtWord: return QStringLiteral("Word");
    }
    return QString();
}

// ---- Coordinate lookup --------------------------------------------------------

std::int32_t TGrid::GetValueColumn(double XValue) const
{
    // A spacing of 0 means at most one column, or an extent without width; index 0 is given and
    // the division by zero avoided.
    if (FNodeSpacingX == 0)
        return 0;
    // With CellsLeft() at -5 and a spacing of 10, X = 12 gives 1.7 and so column 1. The result can
    // lie outside the grid, and a position less than one cell to the left still gives 0, so test
    // the extent where that matters.
    return TruncIndex((XValue - CellsLeft()) / FNodeSpacingX);
}

std::int32_t TGrid::GetValueRow(double YValue) const
{
    if (FNodeSpacingY == 0)
        return 0;
    // Rows are counted upward from the bottom edge, so row 0 has the smallest Y.
    return TruncIndex((YValue - CellsBottom()) / FNodeSpacingY);
}

std::int32_t TGrid::GetValueLayer(double ZValue) const
{
    if (FNodeSpacingZ == 0)
        return 0;
    return TruncIndex((ZValue - CellsFloor()) / FNodeSpacingZ);
}

std::int32_t TGrid::GetZIndexAtLayer(double ZValue) const
{
    if (FNodeSpacingZ == 0)
        return 0;
    // Shifted by half a layer compared with GetValueLayer. With the floor at 0 and a spacing of
    // 10, Z = 14 gives 0.9 and index 0, where GetValueLayer gives 1; from Z = 15 on both give 1,
    // up to 20.
    return TruncIndex((ZValue - CellsFloor() - FNodeSpacingZ / 2) / FNodeSpacingZ);
}

double TGrid::GetValueAt(double X, double Y, double Z, bool Interpolated) const
{
    if (Interpolated) {
        double px[3], py[3], pz[3];
        if (!GetInterpolationTriangle(X, Y, Z, px, py, pz))
            return FBlankValue;
        // The three nodes define a plane, and its height at X, Y is the result. In a 3D grid they
        // come from one layer, so nothing is interpolated between layers.
        return PlaneHeight(TCoordXYZ{px[0], py[0], pz[0]}, TCoordXYZ{px[1], py[1], pz[1]},
                           TCoordXYZ{px[2], py[2], pz[2]}, X, Y);
    }
    // Written as a negated "inside" test, so that a NaN coordinate, which fails each comparison,
    // also gives blank.
    if (!(FMinX <= X && X <= FMaxX && FMinY <= Y && Y <= FMaxY))
        return FBlankValue;
    // Z counts only for a 3D grid; a 2D grid ignores it.
    if (FIs3D) {
        if (!(FMinZ <= Z && Z <= FMaxZ))
            return FBlankValue;
        return GetValue(GetValueColumn(X), GetValueRow(Y), GetValueLayer(Z));
    }
    return GetValue(GetValueColumn(X), GetValueRow(Y));
}

// Finds the three nodes around a position for GetValueAt. It returns false when the position is
// outside the extent or one of the three nodes has no value; the output arrays may be partly
// filled by then.
bool TGrid::GetInterpolationTriangle(double XValue, double YValue, double ZValue, double PX[3], double PY[3],
                                     double PZ[3]) const
{
    std::int32_t layer = 0;
    // For a 2D grid Z is replaced by 0, which then has to lie between FMinZ and FMaxZ. The flat
    // InitGrid overloads set both of these to 0.
    if (FIs3D)
        layer = GetValueLayer(ZValue);
    else
        ZValue = 0;
    if (!(FMinX <= XValue && XValue <= FMaxX && FMinY <= YValue && YValue <= FMaxY && FMinZ <= ZValue
          && ZValue <= FMaxZ))
        return false;
    const std::int32_t c = GetValueColumn(XValue);
    std::int32_t left, right, lower, upper;
    // Picks the two columns whose centres enclose X. With centres at 10, 20 and 30, X = 17 lies in
    // the cell around 20 but left of its centre, so the pair is 10 and 20. The rows are chosen in
    // the same way below.
    if (CellMidX(c) > XValue) {
        left = c - 1;
        right = c;
    } else {
        left = c;
        right = c + 1;
    }
    const std::int32_t r = GetValueRow(YValue);
    if (CellMidY(r) > YValue) {
        lower = r - 1;
        upper = r;
    } else {
        lower = r;
        upper = r + 1;
    }
    // The four centres form a rectangle that is split along the diagonal from lower left to upper
    // right. The nearer of the two remaining corners tells in which half the position lies.
    const double dUL = PointDistance(XValue, CellMidX(left), YValue, CellMidY(upper));
    const double dLR = PointDistance(XValue, CellMidX(right), YValue, CellMidY(lower));
    std::int32_t cx[3], cy[3];
    // In a unit square the point (0.2, 0.7) is about 0.36 from the upper left and 1.06 from the
    // lower right corner, so the upper left half is used. Equal distances also go to this half.
    if (dLR >= dUL) {
        cx[0] = left;
        cy[0] = lower;
        cx[1] = right;
        cy[1] = upper;
        cx[2] = left;
        cy[2] = upper;
    } else {
        cx[0] = left;
        cy[0] = lower;
        cx[1] = right;
        cy[1] = lower;
        cx[2] = right;
        cy[2] = upper;
    }
    for (int k = 0; k < 3; ++k) {
        PX[k] = CellMidX(cx[k]);
        PY[k] = CellMidY(cy[k]);
        // Near the border a chosen neighbour may lie outside the grid. GetValue answers blank for
        // it, and the test below then rejects the triangle.
        PZ[k] = GetValue(cx[k], cy[k], layer);
        if (IsBlankValue(PZ[k]) || std::isnan(PZ[k]))
            return false;
    }
    return true;
}

bool TGrid::GetValueAt2(double X, double Y, double &Value) const
{
    // Set first, so a position outside the extent leaves a blank in Value. The result true only
    // says that the position is inside; the node read there may itself be blank.
    Value = FBlankValue;
    if (!(FMinX <= X && X <= FMaxX && FMinY <= Y && Y <= FMaxY))
        return false;
    Value = GetValue(GetValueColumn(X), GetValueRow(Y));
    return true;
}

bool TGrid::GetDistanceZ(double X, double Y, double Z, double &DistanceZ) const
{
    DistanceZ = 0;
    const double v = GetValueAt(X, Y);
    if (std::isnan(v) || IsBlankValue(v))
        return false;
    // Positive when Z lies above the grid value: Z = 12 over a value of 10 gives 2. If false is
    // returned, DistanceZ is 0.
    DistanceZ = Z - v;
    return true;
}

void TGrid::PitchValue(double X, double Y, double Value)
{
    const std::int32_t c = GetValueColumn(X), r = GetValueRow(Y);
    // Positions whose node is not in the grid are ignored. HasValues is needed too, since a
    // header-only grid has valid indices but no buffer, and SetValue does not check.
    if (NodeIndexValid(c, r) && HasValues())
        SetValue(c, r, Value);
}

void TGrid::PitchValue(double X, double Y, double Z, double Value)
{
    const std::int32_t c = GetValueColumn(X), r = GetValueRow(Y), l = GetValueLayer(Z);
    if (NodeIndexValid(c, r, l) && HasValues())
        SetValue(c, r, l, Value);
}

// ---- Statistics -----------------------------------------------------------------

void TGrid::ResetValueProperties()
{
    // FBlankValue in these fields means "not computed yet"; the getters test for it and start a
    // scan.
    FMinValue = FMaxValue = FMeanValue = FBlankValue;
}

void TGrid::ResetNonBlankProperties()
{
    FMinXNonBlank = FMaxXNonBlank = FMinYNonBlank = FMaxYNonBlank = FMinZNonBlank = FMaxZNonBlank = FBlankValue;
}

namespace {

// Running totals of a scan. The starting Min and Max lie the wrong way round, so the first value
// replaces both, and merging an untouched result changes nothing. After a scan that finds only
// blanks they remain 1e100 and -1e100 with a Count of 0.
struct TScanResult
{
    double Min = 1e100;
    double Max = -1e100;
    double Sum = 0;
    std::int64_t Count = 0;
    bool HasBlanks = false;
};

// Adds one row to the running totals. The blank test is a template argument, so each value type
// brings its own. Totals are kept in local variables and written back once at the end of the row.
template <class T, class BlankTest>
void ScanRow(const T *ARow, std::int32_t ACount, BlankTest AIsBlank, TScanResult &AResult)
{
    double mn = AResult.Min, mx = AResult.Max, sum = 0;
    std::int64_t count = 0;
    bool blanks = false;
    for (std::int32_t i = 0; i < ACount; ++i) {
        const double v = ARow[i];
        if (AIsBlank(v)) {
            blanks = true;
            continue;
        }
        mn = v < mn ? v : mn;
        mx = v > mx ? v : mx;
        sum += v;
        ++count;
    }
    AResult.Min = mn;
    AResult.Max = mx;
    AResult.Sum += sum;
    AResult.Count += count;
    AResult.HasBlanks = AResult.HasBlanks || blanks;
}

} // namespace

void TGrid::UpdateValueProperties(bool AShowProgress)
{
    // With the flag off or on a header-only grid the cached values stay as they are.
    if (!FUpdateValueProps || FHeaderOnly)
        return;
    if (FNumNodesX <= 0 && FNumNodesY <= 0 && FNumNodesZ <= 0) {
        FMinValue = FMaxValue = FMeanValue = FBlankValue;
        FHasBlankValues = false;
        return;
    }
    TScanResult res;
    if (HasValues() && NumNodes() > 0) {
        // Copied into a local so that the blank tests of the integer types can capture it by
        // value.
        const double blank = FBlankValue;
        const std::int64_t total = NumNodes();
        // Layers are treated as one long list of rows: 100 rows in 5 layers give 500. The cast
        // makes the product 64-bit.
        const std::int64_t rows = static_cast<std::int64_t>(FNumNodesY) * FNumNodesZ;
        // Rows [AFirst, ALast) in layer-by-layer order into AResult.
        const auto scanRows = [&](std::int64_t AFirst, std::int64_t ALast, TScanResult &AResult,
                                  qmgrid::TGridProgress *AProgress) {
            for (std::int64_t r = AFirst; r < ALast; ++r) {
                if (AProgress)
                    AProgress->Update((r + 1) * FNumNodesX, total);
                // Offset of the row's first node; r already counts through the layers, so no
                // separate layer offset is needed.
                const std::int64_t start = r * FNumNodesX;
                switch (FGridValueType) {
                case TGridValueType::gvtSingle:
                    ScanRow(
                        FGridValuesSingle.data() + start, FNumNodesX, [](double v) { return IsSurferBlankValue(v); },
                        AResult);
                    break;
                case TGridValueType::gvtDouble:
                    ScanRow(
                        FGridValuesDouble.data() + start, FNumNodesX, [](double v) { return IsSurferBlankValue(v); },
                        AResult);
                    break;
                case TGridValueType::gvtByte:
                    ScanRow(
                        FGridValuesByte.data() + start, FNumNodesX, [blank](double v) { return v == blank; }, AResult);
                    break;
                case TGridValueType::gvtWord:
                    ScanRow(
                        FGridValuesWord.data() + start, FNumNodesX, [blank](double v) { return v == blank; }, AResult);
                    break;
                }
            }
        };
        // The form is shown only above 1,000,000 nodes, even when the caller asks for progress.
        const bool showProgress = AShowProgress && total > 1000000;
        // hardware_concurrency may answer 0 when the number is unknown; max turns that into 1,
        // which selects the single-threaded path. At most 8 threads are used.
        const unsigned threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
        // A scan with a progress form stays on the calling thread, as do grids below 4,000,000
        // nodes and those with fewer rows than threads, where some threads would get nothing to
        // do.
        if (showProgress || total < 4000000 || threads < 2 || rows < threads) {
            qmgrid::TGridProgress progress(QStringLiteral("Please wait while searching min/max values of the 3D grid ")
                                               + FFileName,
                                           showProgress, false);
            scanRows(0, rows, res, &progress);
        } else {
            // Large grids without a progress form: the rows are shared among threads.
            std::vector<TScanResult> parts(threads);
            std::vector<std::thread> workers;
            workers.reserve(threads);
            for (unsigned t = 0; t < threads; ++t) {
                try {
                    // Each thread writes only to its own part, so no lock is needed. The shares
                    // join without gap or overlap: 10 rows on 4 threads split at 0, 2, 5, 7 and
                    // 10. t is captured by value because the loop goes on changing it.
                    workers.emplace_back(
                        [&, t]() { scanRows(rows * t / threads, rows * (t + 1) / threads, parts[t], nullptr); });
                } catch (const std::system_error &) {
                    // No thread to be had: the rows left are scanned here.
                    LogCaught(QStringLiteral("TGrid"), QStringLiteral("UpdateValueProperties"));
                    // Covers this share and all later ones in one go. The parts after t keep their
                    // starting values, which do not affect the merge.
                    scanRows(rows * t / threads, rows, parts[t], nullptr);
                    break;
                }
            }
            // All threads have to end before the parts are read, and before the locals they use by
            // reference go out of scope.
            for (std::thread &w : workers)
                w.join();
            for (const TScanResult &p : parts) {
                res.Min = std::min(res.Min, p.Min);
                res.Max = std::max(res.Max, p.Max);
                res.Sum += p.Sum;
                res.Count += p.Count;
                res.HasBlanks = res.HasBlanks || p.HasBlanks;
            }
        }
    } else {
        // No values held: every node reads blank.
        res.HasBlanks = NumNodes() > 0;
    }
    FMinValue = res.Min;
    FMaxValue = res.Max;
    FHasBlankValues = res.HasBlanks;
    // Without a non-blank value there is nothing to divide, so the mean keeps its former content.
    if (res.Count > 0)
        FMeanValue = res.Sum / static_cast<double>(res.Count);
}

void TGrid::UpdateNonBlankValues()
{
    if (FHeaderOnly)
        return;
    if (FNumNodesX <= 0 && FNumNodesY <= 0 && FNumNodesZ <= 0) {
        ResetNonBlankProperties();
        return;
    }
    // A maximum of -1 means that nothing has been found, since real indices start at 0.
    std::int32_t minX = INT32_MAX, maxX = -1, minY = INT32_MAX, maxY = -1, minZ = INT32_MAX, maxZ = -1;
    // First and last non-blank node of each row, from the raw row.
    const auto rowRange = [this](const auto *ARow, std::int32_t &AFirst, std::int32_t &ALast) {
        AFirst = -1;
        for (std::int32_t x = 0; x < FNumNodesX; ++x)
            if (!IsBlankValue(static_cast<double>(ARow[x]))) {
                AFirst = x;
                break;
            }
        if (AFirst < 0)
            return;
        // Runs backwards and needs no further limit, because the node at AFirst is known to hold a
        // value. A row of blank, 5, blank, 7, blank gives 1 and 3.
        for (ALast = FNumNodesX - 1; ALast > AFirst; --ALast)
            if (!IsBlankValue(static_cast<double>(ARow[ALast])))
                break;
    };
    if (HasValues())
        for (std::int32_t z = 0; z < FNumNodesZ; ++z)
            for (std::int32_t y = 0; y < FNumNodesY; ++y) {
                std::int32_t first = -1, last = -1;
                switch (FGridValueType) {
                case TGridValueType::gvtSingle: rowRange(RowSingle(y, z), first, last); break;
                case TGridValueType::gvtDouble: rowRange(RowDouble(y, z), first, last); break;
                case TGridValueType::gvtByte: rowRange(RowByte(y, z), first, last); break;
                case TGridValueType::gvtWord: rowRange(RowWord(y, z), first, last); break;
                }
                // A row of blanks leaves first at -1 and must not widen the Y and Z ranges.
                if (first < 0)
                    continue;
                minX = std::min(minX, first);
                maxX = std::max(maxX, last);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                minZ = std::min(minZ, z);
                maxZ = std::max(maxZ, z);
            }
    // These stay when no node holds a value: an inverted range with its minimum above its maximum.
    FMinXNonBlank = FMinYNonBlank = FMinZNonBlank = 1e100;
    FMaxXNonBlank = FMaxYNonBlank = FMaxZNonBlank = -1e100;
    if (maxX >= 0) {
        // Indices become coordinates of cell centres, so the range does not include the outer
        // halves of the border cells.
        FMinXNonBlank = CellMidX(minX);
        FMaxXNonBlank = CellMidX(maxX);
        FMinYNonBlank = CellMidY(minY);
        FMaxYNonBlank = CellMidY(maxY);
        FMinZNonBlank = CellMidZ(minZ);
        FMaxZNonBlank = CellMidZ(maxZ);
    }
}

double TGrid::MinValue()
{
    // The scan runs at the first request and fills minimum, maximum and the blank flag together.
    // That is why this getter is not const.
    if (IsBlankValue(FMinValue))
        UpdateValueProperties(false);
    return FMinValue;
}

double TGrid::MaxValue()
{
    if (IsBlankValue(FMaxValue))
        UpdateValueProperties(false);
    return FMaxValue;
}

double TGrid::MeanValue()
{
    if (IsBlankValue(FMeanValue))
        UpdateValueProperties(false);
    return FMeanValue;
}

bool TGrid::HasBlankValues()
{
    // FHasBlankValues has no "not computed" state of its own, so the minimum stands in as the
    // marker for both.
    if (IsBlankValue(FMinValue))
        UpdateValueProperties(false);
    return FHasBlankValues;
}

// Generates six getters with the same lazy pattern. F##Name joins the letter F to the argument, so
// MinXNonBlank reads FMinXNonBlank. One call of UpdateNonBlankValues fills all six fields.
#define QM_NONBLANK_GETTER(Name)                                                                                       \
    double TGrid::Name()                                                                                               \
    {                                                                                                                  \
        if (IsBlankValue(F##Name))                                                                                     \
            UpdateNonBlankValues();                                                                                    \
        return F##Name;                                                                                                \
    }
QM_NONBLANK_GETTER(MinXNonBlank)
QM_NONBLANK_GETTER(MaxXNonBlank)
QM_NONBLANK_GETTER(MinYNonBlank)
QM_NONBLANK_GETTER(MaxYNonBlank)
QM_NONBLANK_GETTER(MinZNonBlank)
QM_NONBLANK_GETTER(MaxZNonBlank)
#undef QM_NONBLANK_GETTER

// ---- Geometry setters -------------------------------------------------------------

void TGrid::SetMinX(double AValue)
{
    // The setters go through InitGrid, so spacing and flags follow, but the values are allocated
    // anew and are zero afterwards. Set the geometry before filling the grid. Those for X and Y
    // use the flat overload, which gives one layer with Z from 0 to 0.
    InitGrid(AValue, FMinY, FMaxX, FMaxY, FNumNodesX, FNumNodesY);
}
void TGrid::SetMaxX(double AValue)
{
    InitGrid(FMinX, FMinY, AValue, FMaxY, FNumNodesX, FNumNodesY);
}
void TGrid::SetMinY(double AValue)
{
    InitGrid(FMinX, AValue, FMaxX, FMaxY, FNumNodesX, FNumNodesY);
}
void TGrid::SetMaxY(double AValue)
{
    InitGrid(FMinX, FMinY, FMaxX, AValue, FNumNodesX, FNumNodesY);
}
void TGrid::SetNumNodesX(std::int32_t AValue)
{
    InitGrid(FMinX, FMinY, FMaxX, FMaxY, AValue, FNumNodesY);
}
void TGrid::SetNumNodesY(std::int32_t AValue)
{
    InitGrid(FMinX, FMinY, FMaxX, FMaxY, FNumNodesX, AValue);
}
void TGrid::SetMinZ(double AValue)
{
    // The Z setters pass all three counts and the value type and so keep the layers; the values
    // are zeroed here as well.
    InitGrid(FMinX, FMinY, AValue, FMaxX, FMaxY, FMaxZ, FNumNodesX, FNumNodesY, FNumNodesZ, FGridValueType);
}
void TGrid::SetMaxZ(double AValue)
{
    InitGrid(FMinX, FMinY, FMinZ, FMaxX, FMaxY, AValue, FNumNodesX, FNumNodesY, FNumNodesZ, FGridValueType);
}
void TGrid::SetNumNodesZ(std::int32_t AValue)
{
    InitGrid(FMinX, FMinY, FMinZ, FMaxX, FMaxY, FMaxZ, FNumNodesX, FNumNodesY, AValue, FGridValueType);
}

// ---- Bulk values --------------------------------------------------------------------

template <class T> void TGrid::AdoptValues(TGridValues<T> &&AValues, TGridBuffer<T> &ATarget, TGridValueType AType)
{
    // Multiplied in 64 bits: 50000 x 50000 nodes are 2,500,000,000, more than a 32-bit integer
    // holds.
    const std::int64_t n = static_cast<std::int64_t>(AValues.NumNodesX) * AValues.NumNodesY * AValues.NumNodesZ;
    // Checked before anything is released, so on an exception both the grid and the caller's
    // values are unchanged.
    if (AValues.NumNodesX < 0 || AValues.NumNodesY < 0 || AValues.NumNodesZ < 0
        || static_cast<std::int64_t>(AValues.Values.size()) != n)
        throw EGridError("Inconsistent grid node counts");
    ReleaseValues();
    SetGridValueType(AType);
    // Takes over the caller's storage instead of copying it. ATarget has to be the buffer that
    // belongs to AType, or HasValues would look at an empty one.
    ATarget = std::move(AValues.Values);
    FArrayNumNodesX = n > 0 ? AValues.NumNodesX : 0;
    FArrayNumNodesY = n > 0 ? AValues.NumNodesY : 0;
    FArrayNumNodesZ = n > 0 ? AValues.NumNodesZ : 0;
    // Leaves the source as a fresh empty object, so its counts cannot describe values it no longer
    // has.
    AValues = TGridValues<T>();
    // The extent set earlier is kept, and the spacing is worked out again for the new node counts.
    UpdateSizeProperties();
    UpdateValueProperties(false);
}

void TGrid::SetGridValues(TGridValuesSingle &&AGridValues)
{
    AdoptValues(std::move(AGridValues), FGridValuesSingle, TGridValueType::gvtSingle);
}

void TGrid::SetGridValues(TGridValuesDouble &&AGridValues)
{
    AdoptValues(std::move(AGridValues), FGridValuesDouble, TGridValueType::gvtDouble);
}

void TGrid::Fill(double FillValue)
{
    switch (FGridValueType) {
    case TGridValueType::gvtSingle:
        std::fill(FGridValuesSingle.begin(), FGridValuesSingle.end(), qmgrid::ToSingle(FillValue, FBlankValue));
        break;
    case TGridValueType::gvtDouble:
        std::fill(FGridValuesDouble.begin(), FGridValuesDouble.end(), qmgrid::ToDouble(FillValue, FBlankValue));
        break;
    case TGridValueType::gvtByte:
        std::fill(FGridValuesByte.begin(), FGridValuesByte.end(), qmgrid::ToByte(FillValue));
        break;
    case TGridValueType::gvtWord:
        std::fill(FGridValuesWord.begin(), FGridValuesWord.end(), qmgrid::ToWord(FillValue));
        break;
    }
    // The scan that follows replaces both. They remain only when it returns early, because
    // updating is switched off or the grid is header-only.
    FMinValue = FMaxValue = FillValue;
    UpdateValueProperties(false);
}

void TGrid::FillBlanks()
{
    // Needs no switch on the type: filling an empty buffer does nothing, so only buffers that hold
    // values are changed. The statistics are left alone.
    std::fill(FGridValuesSingle.begin(), FGridValuesSingle.end(), SingleBlank);
    std::fill(FGridValuesDouble.begin(), FGridValuesDouble.end(), DoubleBlank);
    std::fill(FGridValuesByte.begin(), FGridValuesByte.end(), ByteBlank);
    std::fill(FGridValuesWord.begin(), FGridValuesWord.end(), WordBlank);
}

namespace {

// Each value passes through double, which represents every float, byte and word exactly, so only
// AConvert can change a number.
template <class Src, class Convert, class Dst>
void ConvertBuffer(const Src *ASrc, Dst *ADst, std::int64_t ACount, Convert AConvert)
{
    for (std::int64_t i = 0; i < ACount; ++i)
        ADst[i] = AConvert(static_cast<double>(ASrc[i]));
}

} // namespace

// Copies the values of a grid with the same node counts. The extent stays this grid's own, except
// when the type is changed: InitGrid then takes over the extent of AGrid too.
void TGrid::SetGridValuesCopy(const TGrid &AGrid, bool AChangeGridValueType)
{
    if (AGrid.FNumNodesX != FNumNodesX || AGrid.FNumNodesY != FNumNodesY || AGrid.FNumNodesZ != FNumNodesZ)
        throw EGridError("Inconsistent grid node counts");
    if (AChangeGridValueType && AGrid.FGridValueType != FGridValueType)
        InitGrid(AGrid);
    // A header-only target has nothing to write into, so the call ends without an error.
    if (!HasValues())
        return;
    const std::int64_t n = NumNodes();
    if (AGrid.FGridValueType == FGridValueType) {
        // A source without values reads blank everywhere, and the copy has to show the same.
        if (!AGrid.HasValues())
            return FillBlanks();
        switch (FGridValueType) {
        // Equal types and equal counts mean buffers of the same layout, so the bytes can be copied
        // as they are, blanks included.
        case TGridValueType::gvtSingle:
            std::memcpy(FGridValuesSingle.data(), AGrid.FGridValuesSingle.data(), n * sizeof(float));
            break;
        case TGridValueType::gvtDouble:
            std::memcpy(FGridValuesDouble.data(), AGrid.FGridValuesDouble.data(), n * sizeof(double));
            break;
        case TGridValueType::gvtByte: std::memcpy(FGridValuesByte.data(), AGrid.FGridValuesByte.data(), n); break;
        case TGridValueType::gvtWord:
            std::memcpy(FGridValuesWord.data(), AGrid.FGridValuesWord.data(), n * sizeof(std::uint16_t));
            break;
        }
        return;
    }
    if (!AGrid.HasValues())
        return FillBlanks();
    // Different value types: the source's values, read as numbers, go through the
    // conversion rules of SetValue (a source blank becomes this grid's blank).
    const double srcBlank = AGrid.FBlankValue;
    // The argument type gives the source type and the switch inside the target type, so together
    // with the switch below it all combinations are covered.
    auto dispatchDst = [&](const auto *src) {
        // Source blanks are replaced before conversion. A byte blank moved to a grid of doubles
        // would otherwise arrive there as an ordinary number.
        auto map = [&](double v) { return AGrid.IsBlankValue(v) ? FBlankValue : v; };
        const double blank = FBlankValue;
        switch (FGridValueType) {
        case TGridValueType::gvtSingle:
            ConvertBuffer(src, FGridValuesSingle.data(), n, [&](double v) { return qmgrid::ToSingle(map(v), blank); });
            break;
        case TGridValueType::gvtDouble:
            ConvertBuffer(src, FGridValuesDouble.data(), n, [&](double v) { return qmgrid::ToDouble(map(v), blank); });
            break;
        case TGridValueType::gvtByte:
            ConvertBuffer(src, FGridValuesByte.data(), n, [&](double v) { return qmgrid::ToByte(map(v)); });
            break;
        case TGridValueType::gvtWord:
            ConvertBuffer(src, FGridValuesWord.data(), n, [&](double v) { return qmgrid::ToWord(map(v)); });
            break;
        }
    };
    (void)srcBlank;
    switch (AGrid.FGridValueType) {
    case TGridValueType::gvtSingle: dispatchDst(AGrid.FGridValuesSingle.data()); break;
    case TGridValueType::gvtDouble: dispatchDst(AGrid.FGridValuesDouble.data()); break;
    case TGridValueType::gvtByte: dispatchDst(AGrid.FGridValuesByte.data()); break;
    case TGridValueType::gvtWord: dispatchDst(AGrid.FGridValuesWord.data()); break;
    }
}

void TGrid::SetGridValuesCopy(const TGrid &AGrid, bool AChangeGridValueType, const TqmIntervals &AIntervals)
{
    // Stores the interval number from AIntervals for each node instead of the value itself. The
    // counts are tested first because one set of indices is used for both grids.
    if (AGrid.FNumNodesX != FNumNodesX || AGrid.FNumNodesY != FNumNodesY || AGrid.FNumNodesZ != FNumNodesZ)
        throw EGridError("Inconsistent grid node counts");
    if (AChangeGridValueType && AGrid.FGridValueType != FGridValueType)
        InitGrid(AGrid);
    if (!HasValues())
        return;
    // The class of each source value; a source blank or a value in no interval
    // gives a blank node. Byte and Word blanks are integers the list can
    // answer; the Single and Double blank is not, so a marker stands for it.
    const bool integerBlank = Discrete();
    const int blankInt = integerBlank ? static_cast<int>(FBlankValue) : INT_MIN;
    for (std::int32_t z = 0; z < FNumNodesZ; ++z)
        for (std::int32_t y = 0; y < FNumNodesY; ++y)
            for (std::int32_t x = 0; x < FNumNodesX; ++x) {
                const double v = AGrid.GetValue(x, y, z);
                // blankInt is also passed as the fallback of GetInt, so a source blank and a value
                // without an interval reach the same branch below.
                const int c = AGrid.IsBlankValue(v) ? blankInt : AIntervals.GetInt(v, blankInt);
                if (c == blankInt)
                    SetValueBlank(x, y, z);
                else
                    SetValue(x, y, z, c);
            }
}

bool TGrid::GetValuesAtIndices(std::int32_t X, std::int32_t Y, TArrayOfSingle &Values, double &UTMX, double &UTMY) const
{
    // Values ends up with nz + 3 entries: one per layer, then X, Y and a height. Callers have to
    // count on those three extra entries.
    const std::int32_t nz = std::max(FNumNodesZ, 0);
    Values.assign(static_cast<std::size_t>(nz), 0.0f);
    std::int32_t filled = 0, firstNonBlank = -1;
    for (std::int32_t z = 0; z < nz; ++z) {
        const float v = static_cast<float>(GetValue(X, Y, z));
        if (IsBlankValue(v))
            continue;
        if (firstNonBlank < 0)
            firstNonBlank = z;
        // Blanks are skipped and the values move to the front, so an entry no longer tells its
        // layer.
        Values[filled++] = v;
    }
    // The free places repeat the last value found: layers of blank, 4, blank, 6 give 4, 6, 6, 6. A
    // column of blanks is filled with -1.
    const float fillValue = filled > 0 ? Values[filled - 1] : -1.0f;
    for (std::int32_t z = filled; z < nz; ++z)
        Values[z] = fillValue;
    UTMX = CellMidX(X);
    UTMY = CellMidY(Y);
    // A random number from 0 up to but not including 1, so repeated calls for the same column
    // differ slightly in the last entry.
    const double r = QRandomGenerator::global()->generateDouble();
    Values.push_back(static_cast<float>(UTMX));
    Values.push_back(static_cast<float>(UTMY));
    // The top of the lowest layer that holds a value, or of layer 0 if there is none, lowered by
    // less than a hundredth of the spacing. With a spacing of 10 and r = 0.5 that is 0.05.
    Values.push_back(static_cast<float>(CellCeil(std::max(firstNonBlank, 0)) - r * FNodeSpacingZ / 100));
    return filled > 0;
}

bool TGrid::GetValuesAt(double X, double Y, TArrayOfSingle &Values) const
{
    double utmX, utmY;
    // The position is not checked here. A column outside the grid reads blank throughout, so the
    // result is false and the layer entries are -1. The coordinates remain available as the
    // entries behind the layers.
    return GetValuesAtIndices(GetValueColumn(X), GetValueRow(Y), Values, utmX, utmY);
}

// ---- Sub-grid storage ------------------------------------------------------------------

void TGrid::StoreFileValue(std::int64_t AIndex, double AValue)
{
    // Unlike SetValue, Single and Double are stored without the blank and limit conversion. The
    // index is not checked, so callers validate it first.
    const std::size_t i = static_cast<std::size_t>(AIndex);
    switch (FGridValueType) {
    case TGridValueType::gvtSingle: FGridValuesSingle[i] = static_cast<float>(AValue); break;
    case TGridValueType::gvtDouble: FGridValuesDouble[i] = AValue; break;
    case TGridValueType::gvtByte: FGridValuesByte[i] = qmgrid::ToByte(AValue); break;
    case TGridValueType::gvtWord: FGridValuesWord[i] = qmgrid::ToWord(AValue); break;
    }
}

void TGrid::SetSubGridValue(std::int32_t X, std::int32_t Y, std::int32_t Z, double Value)
{
    // X and Y count in the full grid, and the offsets turn them into positions in this part of it.
    // With an offset of 100, X = 103 is column 3 and X = 99 gives -1, which is skipped. A reader
    // can thus offer all nodes and only those inside are kept. Z has no offset.
    const std::int32_t x = X - FSubGridOffsetX, y = Y - FSubGridOffsetY;
    if (!NodeIndexValid(x, y) || Z < 0 || Z >= FNumNodesZ || !HasValues())
        return;
    StoreFileValue(NodeIndex(x, y, Z), Value);
}

void TGrid::SetSubGridValue(std::int32_t X, std::int32_t Y, std::int32_t Z, float Value)
{
    SetSubGridValue(X, Y, Z, static_cast<double>(Value));
}

void TGrid::SetSubGridValue(std::int32_t X, std::int32_t Y, std::int32_t Z, std::uint8_t Value)
{
    const std::int32_t x = X - FSubGridOffsetX, y = Y - FSubGridOffsetY;
    if (!NodeIndexValid(x, y) || Z < 0 || Z >= FNumNodesZ || !HasValues())
        return;
    // A byte for a byte grid is stored untouched, so a blank code stays a blank. For other types
    // it is passed on as a plain number.
    if (FGridValueType == TGridValueType::gvtByte)
        FGridValuesByte[static_cast<std::size_t>(NodeIndex(x, y, Z))] = Value;
    else
        StoreFileValue(NodeIndex(x, y, Z), Value);
}

void TGrid::SetSubGridValue(std::int32_t X, std::int32_t Y, std::int32_t Z, std::uint16_t Value)
{
    const std::int32_t x = X - FSubGridOffsetX, y = Y - FSubGridOffsetY;
    if (!NodeIndexValid(x, y) || Z < 0 || Z >= FNumNodesZ || !HasValues())
        return;
    // The same shortcut for words: no conversion when the storage type matches, otherwise the
    // value goes through StoreFileValue as a double.
    if (FGridValueType == TGridValueType::gvtWord)
        FGridValuesWord[static_cast<std::size_t>(NodeIndex(x, y, Z))] = Value;
    else
        StoreFileValue(NodeIndex(x, y, Z), Value);
}
