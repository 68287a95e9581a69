// Whole-grid operations and queries of TGrid: paste, extract, copy, geometry
// comparisons, neighbourhood queries, sampling along lines, symbol usage,
// node selection, info texts and volumes between surfaces.
#include "kvUserQuestion.h"
#include "qmGrid.h"

#include "kvWaitCursor.h"
#include "qmGridOps.h"

#include "qmMath.h"
#include "qmProgress.h"
#include "qmSymbols.h"
#include "qmTypes.h"
#include "qmUtils.h"

#include <kvErrors.h>
#include <kvFormatSettings.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// Neighbour offsets of the cube positions, in the order of TqmCubeTopology.
struct TOffset
{
    // Offsets are in whole nodes, not coordinates, so they are added directly to column, row and
    // layer indices.
    int dx, dy, dz;
};
// The position in this table is also the bit number that GetGridNodeTopologyBits sets, and that
// method selects its groups by index range: 0 centre, 1 to 6 faces, 7 to 18 edges, 19 to 26
// corners. Reordering rows here silently changes the meaning of every returned mask.
constexpr TOffset CubeOffsets[27] = {
    {0, 0, 0},                                                                 // centre
    {-1, 0, 0},  {0, 1, 0},  {1, 0, 0},   {0, -1, 0},   {0, 0, 1}, {0, 0, -1}, // faces
    {-1, 1, 0},  {1, 1, 0},  {1, -1, 0},  {-1, -1, 0},                         // edges in the plane
    {-1, 0, 1},  {0, 1, 1},  {1, 0, 1},   {0, -1, 1},                          // edges above
    {-1, 0, -1}, {0, 1, -1}, {1, 0, -1},  {0, -1, -1},                         // edges below
    {-1, 1, 1},  {1, 1, 1},  {1, -1, 1},  {-1, -1, 1},                         // corners above
    {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1},                        // corners below
};

// Round half to even, as the grids' class codes are rounded.
double roundEven(double v)
{
    // nearbyint follows the current floating-point rounding mode, which by default sends ties to
    // the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. std::round would give 3 for the first.
    return std::nearbyint(v);
}

QString fixed(double v, int decimals)
{
    return FloatToStrFixed(v, decimals);
}

using kv::TWaitCursor;

} // namespace

// ---- Whole-grid values ---------------------------------------------------------

void TGrid::PasteGrid(const TGrid &ASourceGrid)
{
    // The three shifts say where the source's first node falls in this grid, rounded to the
    // nearest node. With FMinX 100, a spacing of 10 and a source starting at 130, a is 3, so
    // source column 0 lands in column 3. Nodes are then paired one to one without resampling,
    // which presumes that both grids have the same spacing. A zero spacing gives shift 0 and
    // avoids the division.
    const std::int32_t a =
        FNodeSpacingX != 0 ? std::int32_t(std::lround((ASourceGrid.MinX() - FMinX) / FNodeSpacingX)) : 0;
    const std::int32_t b =
        FNodeSpacingY != 0 ? std::int32_t(std::lround((ASourceGrid.MinY() - FMinY) / FNodeSpacingY)) : 0;
    const std::int32_t c =
        FNodeSpacingZ != 0 ? std::int32_t(std::lround((ASourceGrid.MinZ() - FMinZ) / FNodeSpacingZ)) : 0;

    // Both branches write the same overlap; the test only picks the grid with fewer nodes to loop
    // over. Blank source nodes are copied too, so they overwrite values already present here.
    if (NumNodes() < ASourceGrid.NumNodes()) {
        // Walk this (smaller) grid and fetch from the source.
        for (std::int32_t z = 0; z < FNumNodesZ; ++z)
            for (std::int32_t y = 0; y < FNumNodesY; ++y)
                for (std::int32_t x = 0; x < FNumNodesX; ++x)
                    if (ASourceGrid.NodeIndexValid(x - a, y - b, z - c))
                        SetValue(x, y, z, ASourceGrid.GetValue(x - a, y - b, z - c));
        UpdateValueProperties(false);
        return;
    }

    // Walk the source and widen the value range as the values come.
    double mn = 1e100, mx = -1e100;
    for (std::int32_t z = 0; z < ASourceGrid.NumNodesZ(); ++z)
        for (std::int32_t y = 0; y < ASourceGrid.NumNodesY(); ++y)
            for (std::int32_t x = 0; x < ASourceGrid.NumNodesX(); ++x) {
                // Source nodes that fall outside this grid are dropped; the paste never enlarges
                // the target.
                if (!NodeIndexValid(x + a, y + b, z + c))
                    continue;
                const double v = ASourceGrid.GetValue(x, y, z);
                SetValue(x + a, y + b, z + c, v);
                if (ASourceGrid.IsBlankValue(v)) {
                    FHasBlankValues = true;
                } else {
                    mn = std::min(mn, v);
                    mx = std::max(mx, v);
                }
            }
    // The range is only widened. Values that were overwritten are not looked at, so an old minimum
    // or maximum stays in force even if its node has been replaced. If the pasted nodes were all
    // blank, mn and mx keep their start values and neither test succeeds.
    if (mn < FMinValue)
        FMinValue = mn;
    if (mx > FMaxValue)
        FMaxValue = mx;
    // A mean cannot be carried forward without knowing the values that were overwritten, so it is
    // set to the blank marker instead of keeping an outdated figure.
    FMeanValue = FBlankValue;
}

// Makes this grid a copy of ASource in three stages: rebuild the buffer to the source's geometry,
// copy node by node, then take over the file and edge fields and refresh the derived properties.
// The last stage has to follow InitGrid and the copy, as the update calls work on the finished
// state.
void TGrid::Assign(const TGrid &ASource)
{
    // Without this test a self-assignment would release the very values it is about to read.
    if (&ASource == this)
        return;
    // A header-only target has no buffer to write into, and a header-only
    // source has no values to read: start from a clean buffer state and copy
    // the values only when the source has them.
    ReleaseValues();
    FHeaderOnly = ASource.FHeaderOnly;
    InitGrid(ASource);
    // A total of 0 for a header-only source disables the copy loop below, so GetValue is never
    // called on a grid without values.
    const std::int64_t total = ASource.FHeaderOnly ? 0 : ASource.NumNodes();
    fProgress->Initialize(QStringLiteral("Please wait while cloning the 3D grid ") + ASource.FileName(), 100, 1,
                          total > 500000, false);
    std::int64_t copied = 0;
    int percent = -1;
    for (std::int32_t z = 0; total > 0 && z < FNumNodesZ; ++z)
        for (std::int32_t y = 0; y < FNumNodesY; ++y) {
            for (std::int32_t x = 0; x < FNumNodesX; ++x)
                SetValue(x, y, z, ASource.GetValue(x, y, z));
            // Progress once per row, not per node.
            copied += FNumNodesX;
            // The added 100 can push the figure past 100 on small grids: with 50 nodes the last
            // row gives 5100 / 50 = 102, hence the min in the update. The dialog is touched only
            // when the rounded percentage changes.
            const int p = int(std::lround(double(copied * 100 + 100) / double(total)));
            if (p != percent) {
                percent = p;
                fProgress->Update(std::min(p, 100));
            }
        }
    fProgress->Hide();
    // File name and file format belong together: ExtractGrid and ExtractGridSlice choose a reader
    // by FGridFileFormat and hand it FFileName, so a copy with only one of them would read the
    // wrong thing.
    FFileName = ASource.FFileName;
    FVersion = ASource.FVersion;
    FFloatFormat = ASource.FFloatFormat;
    FGridFileFormat = ASource.FGridFileFormat;
    FHeaderOnly = ASource.FHeaderOnly;
    FBlankValue = ASource.FBlankValue;
    FSourceEdgeMinX = ASource.FSourceEdgeMinX;
    FSourceEdgeMaxX = ASource.FSourceEdgeMaxX;
    FSourceEdgeMinY = ASource.FSourceEdgeMinY;
    FSourceEdgeMaxY = ASource.FSourceEdgeMaxY;
    FSourceEdgeMinZ = ASource.FSourceEdgeMinZ;
    FSourceEdgeMaxZ = ASource.FSourceEdgeMaxZ;
    UpdateSizeProperties();
    UpdateValueProperties(false);
}

// Cuts the requested box to the node extent, snaps it to whole columns and rows, and fills a new
// grid either from memory or by reading the source file again. All layers are kept. The box
// arguments are taken by value, so clipping does not alter the caller's variables. The caller owns
// the result, which is never null.
std::unique_ptr<TGrid> TGrid::ExtractGrid(double AMinX, double AMaxX, double AMinY, double AMaxY,
                                          bool AUpdateValueProps)
{
    bool missed = false;
    // Trims one axis and records in missed when nothing is left; once set, later calls do nothing.
    // For a grid from 0 to 100, a box from -20 to 30 becomes 0 to 30, while -20 to 0 and 100 to
    // 130 both count as missed, because touching the border from outside is not an overlap.
    auto clip = [&missed](double &boxMin, double &boxMax, double gridMin, double gridMax) {
        if (missed)
            return;
        if (boxMin < gridMin) {
            if (boxMax > gridMin)
                boxMin = gridMin;
            else
                missed = true;
        }
        if (missed)
            return;
        if (boxMax > gridMax) {
            if (gridMax > boxMin)
                boxMax = gridMax;
            else
                missed = true;
        }
    };
    clip(AMinX, AMaxX, FMinX, FMaxX);
    clip(AMinY, AMaxY, FMinY, FMaxY);

    auto result = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    if (missed) {
        // A box beside the grid yields a grid with zero nodes, not a null pointer, so callers have
        // to check the node count to recognise this case.
        result->InitGrid(0, 0, 0, 0, 0, 0, 0, 0, 0, true, TGridValueType::gvtDouble);
        result->FExtractedGrid = true;
        return result;
    }

    // The clamps keep the indices inside the grid when a lookup at the border lands just beyond
    // it. The inner max keeps the upper limit from dropping below 0, since std::clamp requires low
    // <= high.
    const std::int32_t c0 = std::clamp(GetValueColumn(AMinX), 0, std::max(FNumNodesX - 1, 0));
    const std::int32_t c1 = std::clamp(GetValueColumn(AMaxX), 0, std::max(FNumNodesX - 1, 0));
    const std::int32_t r0 = std::clamp(GetValueRow(AMinY), 0, std::max(FNumNodesY - 1, 0));
    const std::int32_t r1 = std::clamp(GetValueRow(AMaxY), 0, std::max(FNumNodesY - 1, 0));
    // The bounds come from the snapped nodes, not from the requested box, so the result's nodes
    // coincide with nodes of this grid. Both ends are included: columns 2 to 5 give 5 - 2 + 1 = 4
    // columns.
    result->InitGrid(CellMidX(c0), CellMidY(r0), FMinZ, CellMidX(c1), CellMidY(r1), FMaxZ, c1 - c0 + 1, r1 - r0 + 1,
                     FNumNodesZ, true, FGridValueType);
    result->FUpdateValueProps = AUpdateValueProps;
    // This flag, like the geometry set by InitGrid, has to be in place before one of the readers
    // below is called on the result.
    result->FExtractedGrid = true;

    // Only a grid without a file format is copied from memory. For the others the result reads
    // FFileName itself, so the file must still be there, and changes made only in this grid's
    // memory do not reach the extract.
    switch (FGridFileFormat) {
    case TGridFileFormat::gffNone: result->PasteGrid(*this); break;
    case TGridFileFormat::gffSurferASCII: result->OpenSurferASCII(FFileName); break;
    case TGridFileFormat::gffSurferBin6: result->OpenSurferBinary6(FFileName); break;
    case TGridFileFormat::gffSurferBin7: result->OpenSurferBinary7(FFileName); break;
    case TGridFileFormat::gffArcASCII: result->OpenArcASCII(FFileName); break;
    case TGridFileFormat::gffGRD3ASCII: result->OpenGRD3ASCII(FFileName); break;
    case TGridFileFormat::gffGRD3Binary: result->OpenGRD3Binary(FFileName); break;
    case TGridFileFormat::gffVerticalMapper: result->OpenVerticalMapper(FFileName); break;
    default:
        AskUser(QStringLiteral("Grid extraction method not implemented for this grid type!"), TMsgDlgType::mtError,
                TMsgDlgButtons{TMsgDlgBtn::mbOK});
        break;
    }

    // The extract no longer matches the file it was read from, so it must not keep that name.
    result->FFileName.clear();
    result->UpdateSizeProperties();
    result->UpdateValueProperties(false);
    return result;
}

// Returns one layer as a new two-dimensional grid, for the two GRD3 formats only; any other format
// gives nullptr, which callers must handle. The index is not checked here.
std::unique_ptr<TGrid> TGrid::ExtractGridSlice(std::int32_t ASliceIndex)
{
    std::unique_ptr<TGrid> result;
    if (FGridFileFormat == TGridFileFormat::gffGRD3ASCII) {
        // A header-only grid has no values to copy, so the full file is loaded into this object
        // first. The call can therefore change the source grid from header-only to loaded.
        if (FHeaderOnly)
            Open(FFileName, false);
        result = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        result->InitGrid(FMinX, FMinY, FMaxX, FMaxY, FNumNodesX, FNumNodesY);
        for (std::int32_t y = 0; y < FNumNodesY; ++y)
            for (std::int32_t x = 0; x < FNumNodesX; ++x)
                result->SetValue(x, y, GetValue(x, y, ASliceIndex));
    } else if (FGridFileFormat == TGridFileFormat::gffGRD3Binary) {
        result = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        result->InitGrid(FMinX, FMinY, FMaxX, FMaxY, FNumNodesX, FNumNodesY);
        // Nodes that the reader does not fill stay blank. The slice flag and index are set before
        // the open call because they are the only way the wanted layer is passed to the reader.
        result->FillBlanks();
        result->FExtractedSlice = true;
        result->FExtractedSliceIdx = ASliceIndex;
        result->OpenGRD3Binary(FFileName);
    } else {
        return nullptr;
    }
    result->UpdateValueProperties(false);
    return result;
}

void TGrid::OffsetGridX(double ADeltaX)
{
    FMinX += ADeltaX;
}

void TGrid::OffsetGridY(double ADeltaY)
{
    FMinY += ADeltaY;
}

// ---- Geometry and extents ----------------------------------------------------------

void TGrid::GetExtentNodes(TqmExtent *AExtent) const
{
    if (!AExtent)
        return;
    AExtent->SetMinX(FMinX);
    AExtent->SetMaxX(FMaxX);
    AExtent->SetMinY(FMinY);
    AExtent->SetMaxY(FMaxY);
    AExtent->SetMinZ(FMinZ);
    AExtent->SetMaxZ(FMaxZ);
}

void TGrid::GetExtentCells(TqmExtent *AExtent) const
{
    if (!AExtent)
        return;
    // Filled from the cell bounds, where GetExtentNodes uses the node minimum and maximum fields.
    // The two must not be mixed when extents are compared.
    AExtent->SetMinX(CellsLeft());
    AExtent->SetMaxX(CellsRight());
    AExtent->SetMinY(CellsBottom());
    AExtent->SetMaxY(CellsTop());
    AExtent->SetMinZ(CellsFloor());
    AExtent->SetMaxZ(CellsCeil());
}

// The comparison is exact, with no tolerance: bounds that differ only in the last bit count as
// different geometry. Value type, blank marker and stored values play no part.
bool TGrid::SameGeometryAs(const TGrid &AGrid) const
{
    return FNumNodesX == AGrid.FNumNodesX && FNumNodesY == AGrid.FNumNodesY && FNumNodesZ == AGrid.FNumNodesZ
           && FMinX == AGrid.FMinX && FMaxX == AGrid.FMaxX && FMinY == AGrid.FMinY && FMaxY == AGrid.FMaxY
           && FMinZ == AGrid.FMinZ && FMaxZ == AGrid.FMaxZ;
}

// Borders count as inside, so two grids with equal bounds lie within each other. Height is
// compared only when both grids are 3D; otherwise the answer concerns the plan extent alone.
bool TGrid::IsWithinGrid(const TGrid &AGrid) const
{
    bool within = AGrid.FMinX <= FMinX && FMaxX <= AGrid.FMaxX && AGrid.FMinY <= FMinY && FMaxY <= AGrid.FMaxY;
    if (within && FIs3D && AGrid.FIs3D)
        within = AGrid.FMinZ <= FMinZ && FMaxZ <= AGrid.FMaxZ;
    return within;
}

// ---- Neighbourhood queries ------------------------------------------------------------

bool TGrid::NodeNextToBlank(std::int32_t X, std::int32_t Y, std::int32_t Level) const
{
    // Positions outside the grid do not count as blank here, unlike in GetGridNodeTopologyBits, so
    // a node at the border is not reported merely for being there. Only layer 0 is examined.
    auto blankAt = [this](std::int32_t x, std::int32_t y) {
        return NodeIndexValid(x, y) && IsBlankValue(GetValue(x, y, 0));
    };
    // Tests the ring at distance 2: ten nodes in the rows above and below, then six in the side
    // columns, where d is held to -1 to 1 so that corners are not read twice. Level 2 then
    // continues with the inner ring below; a level under 1 returns false without testing anything.
    if (Level >= 2) {
        for (std::int32_t d = -2; d <= 2; ++d) {
            if (blankAt(X + d, Y - 2) || blankAt(X + d, Y + 2))
                return true;
            if (d > -2 && d < 2 && (blankAt(X - 2, Y + d) || blankAt(X + 2, Y + d)))
                return true;
        }
    }
    if (Level >= 1) {
        for (std::int32_t dy = -1; dy <= 1; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx)
                if ((dx != 0 || dy != 0) && blankAt(X + dx, Y + dy))
                    return true;
    }
    return false;
}

// Sets bit n when the neighbour at CubeOffsets[n] is blank or lies outside the grid. Groups that
// were not asked for leave their bits at 0, which cannot be told apart from a filled neighbour.
// For node (0, 0, 0) of a fully filled grid with several nodes along each axis, asking for faces
// sets bits 1, 4 and 6, that is 2 + 16 + 64 = 82.
std::uint64_t TGrid::GetGridNodeTopologyBits(std::int32_t AX, std::int32_t AY, std::int32_t AZ, bool ACenter,
                                             bool AFaces, bool AEdges, bool ACorners) const
{
    std::uint64_t bits = 0;
    for (int n = 0; n < 27; ++n) {
        const bool asked = (n == 0 && ACenter) || (n >= 1 && n <= 6 && AFaces) || (n >= 7 && n <= 18 && AEdges)
                           || (n >= 19 && ACorners);
        if (!asked)
            continue;
        const std::int32_t x = AX + CubeOffsets[n].dx, y = AY + CubeOffsets[n].dy, z = AZ + CubeOffsets[n].dz;
        if (!NodeIndexValid(x, y, z) || IsBlankValue(GetValue(x, y, z)))
            bits |= std::uint64_t(1) << n;
    }
    return bits;
}

// Reinterprets the raw mask as the typed set, which holds only while the enum's order equals that
// of CubeOffsets.
TqmCubeTopologySet GetGridNodeTopology(const TGrid &AGrid, std::int32_t AX, std::int32_t AY, std::int32_t AZ,
                                       bool ACenter, bool AFaces, bool AEdges, bool ACorners)
{
    return TqmCubeTopologySet::fromBits(AGrid.GetGridNodeTopologyBits(AX, AY, AZ, ACenter, AFaces, AEdges, ACorners));
}

double TGrid::GetClosestValue(std::int32_t X, std::int32_t Y, std::int32_t SearchRad) const
{
    std::int32_t xx = 0, yy = 0;
    return GetClosestValue(X, Y, SearchRad, xx, yy);
}

// Looks outward along the four axis directions only, so a filled diagonal neighbour is not found.
// At equal distance the order of cand decides: X - i, X + i, Y + i, Y - i. The start node itself
// is not tested. When nothing is found the blank marker is returned and XX and YY keep the
// caller's values.
double TGrid::GetClosestValue(std::int32_t X, std::int32_t Y, std::int32_t SearchRad, std::int32_t &XX,
                              std::int32_t &YY) const
{
    for (std::int32_t i = 1; i <= SearchRad; ++i) {
        const std::int32_t cand[4][2] = {{X - i, Y}, {X + i, Y}, {X, Y + i}, {X, Y - i}};
        for (const auto &c : cand) {
            if (!NodeIndexValid(c[0], c[1]))
                continue;
            const double v = GetValue(c[0], c[1]);
            if (!IsBlankValue(v)) {
                XX = c[0];
                YY = c[1];
                return v;
            }
        }
    }
    return FBlankValue;
}

// Averages a cube of 2 * SearchRad + 1 nodes per side, including the centre; radius 1 covers up to
// 27 nodes. Nodes that are blank or off the grid are left out of both sum and count, so they do
// not pull the mean towards zero. Without a single usable node the result is the blank marker.
double TGrid::GetMeanValueBox(std::int32_t X, std::int32_t Y, std::int32_t Z, std::int32_t SearchRad) const
{
    double sum = 0;
    std::int64_t count = 0;
    for (std::int32_t z = Z - SearchRad; z <= Z + SearchRad; ++z)
        for (std::int32_t y = Y - SearchRad; y <= Y + SearchRad; ++y)
            for (std::int32_t x = X - SearchRad; x <= X + SearchRad; ++x) {
                if (!NodeIndexValid(x, y, z))
                    continue;
                const double v = GetValue(x, y, z);
                if (IsBlankValue(v))
                    continue;
                sum += v;
                ++count;
            }
    return count > 0 ? sum / double(count) : FBlankValue;
}

bool TGrid::GetMinMaxValueExtent(const TqmExtent &AExtent, double &AMinValue, double &AMaxValue) const
{
    if (!AExtent.Populated2D())
        return false;
    std::int32_t x0 = GetValueColumn(AExtent.MinX()), x1 = GetValueColumn(AExtent.MaxX());
    std::int32_t y0 = GetValueRow(AExtent.MinY()), y1 = GetValueRow(AExtent.MaxY());
    std::int32_t z0 = 0, z1 = 0;
    // An extent without heights is evaluated on layer 0 only.
    if (AExtent.Populated3D()) {
        z0 = GetValueLayer(AExtent.MinZ());
        z1 = GetValueLayer(AExtent.MaxZ());
    }
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    if (z0 > z1)
        std::swap(z0, z1);
    // On either false return the two outputs are left as the caller passed them.
    if (!NodeIndexValid(x0, y0, z0))
        return false;
    // These start values also serve as the answer for a box with blank nodes only: the method
    // still returns true, with the minimum above the maximum. Callers can detect that case by
    // comparing the two.
    AMinValue = 1e100;
    AMaxValue = -1e100;
    // Indices beyond the grid read blank: the box is cut to the grid.
    x1 = std::min(x1, FNumNodesX - 1);
    y1 = std::min(y1, FNumNodesY - 1);
    z1 = std::min(z1, FNumNodesZ - 1);
    for (std::int32_t z = z0; z <= z1; ++z)
        for (std::int32_t y = y0; y <= y1; ++y)
            for (std::int32_t x = x0; x <= x1; ++x) {
                const double v = GetValue(x, y, z);
                if (IsBlankValue(v))
                    continue;
                AMinValue = std::min(AMinValue, v);
                AMaxValue = std::max(AMaxValue, v);
            }
    return true;
}

// ---- Sampling and symbols -------------------------------------------------------------

void TGrid::GetValuesOnLine(const TCoordDblXY &Point1, const TCoordDblXY &Point2, TqmCoords &Coords,
                            double &StepLength) const
{
    StepLength = FNodeSpacingX;
    const double dx = Point2.X - Point1.X, dy = Point2.Y - Point1.Y;
    const double length = std::hypot(dx, dy);
    // Only the X spacing sets the sampling density. A length of 9.6 with spacing 2 gives 4.8,
    // rounded to 5 steps of 1.92 each, so the step is fitted to the segment. A spacing of 0 or a
    // length that is not finite falls back to 0 steps.
    double steps = FNodeSpacingX > 0 ? std::nearbyint(length / FNodeSpacingX) : 0.0;
    if (!std::isfinite(steps) || steps < 0)
        steps = 0;
    // A segment shorter than half a node spacing is sampled once, at its middle.
    const std::int64_t n = std::int64_t(steps);
    const double stepX = n > 0 ? dx / double(n) : dx;
    const double stepY = n > 0 ? dy / double(n) : dy;
    // Each layer is sampled at the same plan positions, half a step after each division point.
    // Blank samples are dropped, and Coords is appended to without being cleared, so the number of
    // points added can be lower than the number sampled.
    for (std::int32_t k = 0; k < std::max(FNumNodesZ, 1); ++k) {
        const double elevation = CellMidZ(k);
        for (std::int64_t j = 0; j <= n; ++j) {
            const double e = Point1.X + double(j) * stepX + stepX / 2;
            const double north = Point1.Y + double(j) * stepY + stepY / 2;
            const double v = GetValueAt(e, north, elevation, false);
            if (!IsBlankValue(v))
                Coords.AddNew(e, north, elevation, v);
        }
    }
}

void TGrid::GetSymbolsUsed(const TqmSymbols &ASymbols, TqmSymbols &ASymbolsUsed) const
{
    // The target is emptied before the source is read, so the two arguments must be different
    // lists.
    ASymbolsUsed.Clear();
    const std::int32_t maxValue = ASymbols.MaxValue();
    if (maxValue < 0 || !HasValues())
        return;
    // Dense flags for the usual small class codes; a set beyond that.
    const std::int64_t denseLimit = 1 << 20;
    // There is one flag per possible code, capped at 1048576 entries. A highest code of 300 needs
    // 301 flags; codes from 1048576 upward go into the set instead.
    std::vector<std::uint8_t> flags(size_t(std::min<std::int64_t>(maxValue, denseLimit - 1) + 1), 0);
    std::unordered_set<std::int64_t> sparse;
    auto flag = [&](double code) {
        // The range is checked while the code is still a double, because converting a value too
        // large for the integer type would be undefined.
        if (code < 0 || code > maxValue)
            return;
        const std::int64_t c = std::int64_t(code);
        if (c < std::int64_t(flags.size()))
            flags[size_t(c)] = 1;
        else
            sparse.insert(c);
    };
    const std::int64_t count = NumNodes();
    switch (FGridValueType) {
    case TGridValueType::gvtSingle: {
        const float *v = ValuesSingle();
        for (std::int64_t i = 0; i < count; ++i)
            if (!IsSurferBlankValue(v[i]))
                flag(roundEven(v[i]));
        break;
    }
    case TGridValueType::gvtDouble: {
        // Class codes are rounded: 2.9999999 is class 3.
        const double *v = ValuesDouble();
        for (std::int64_t i = 0; i < count; ++i)
            if (!IsSurferBlankValue(v[i]))
                flag(roundEven(v[i]));
        break;
    }
    case TGridValueType::gvtByte: {
        const std::uint8_t *v = ValuesByte();
        for (std::int64_t i = 0; i < count; ++i)
            flag(v[i]);
        break;
    }
    case TGridValueType::gvtWord: {
        const std::uint16_t *v = ValuesWord();
        for (std::int64_t i = 0; i < count; ++i)
            flag(v[i]);
        break;
    }
    }
    std::vector<std::int64_t> codes;
    for (size_t c = 0; c < flags.size(); ++c)
        if (flags[c])
            codes.push_back(std::int64_t(c));
    // The hash set has no order, so its codes are sorted. They are all larger than the dense ones,
    // so appending them keeps the whole list ascending.
    std::vector<std::int64_t> extra(sparse.begin(), sparse.end());
    std::sort(extra.begin(), extra.end());
    codes.insert(codes.end(), extra.begin(), extra.end());
    for (std::int64_t c : codes) {
        if (const TqmSymbol *s = ASymbols.GetSymbol(std::int32_t(c))) {
            // The target list receives its own symbol objects instead of sharing those of
            // ASymbols. Codes without a symbol are passed over.
            auto *copy = new TqmSymbol();
            copy->Assign(s);
            ASymbolsUsed.Add(copy);
        }
    }
}

// Counts nodes per class code and writes one line for each code that occurs and has a symbol.
// Floating-point grids yield an empty list, which is why the branch after the byte case can read
// words.
void TGrid::GetSymbolStatistics(const TqmSymbols &ASymbols, double AVolumeConversionFactor,
                                const QString &AVolumeUnitLabel, QStringList &AStrings) const
{
    AStrings.clear();
    if (!Discrete() || !HasValues())
        return;
    const std::int32_t maxValue = ASymbols.MaxValue();
    if (maxValue < 0)
        return;
    // Stored codes are at most 65535.
    std::vector<std::int64_t> counts(size_t(std::min(maxValue, 65535)) + 1, 0);
    const std::int64_t count = NumNodes();
    if (FGridValueType == TGridValueType::gvtByte) {
        const std::uint8_t *v = ValuesByte();
        for (std::int64_t i = 0; i < count; ++i)
            if (v[i] < counts.size())
                ++counts[v[i]];
    } else {
        const std::uint16_t *v = ValuesWord();
        for (std::int64_t i = 0; i < count; ++i)
            if (v[i] < counts.size())
                ++counts[v[i]];
    }
    const TqmSymbolFieldTypes legend{TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode};
    for (size_t c = 0; c < counts.size(); ++c) {
        if (counts[c] == 0)
            continue;
        const TqmSymbol *s = ASymbols.GetSymbol(std::int32_t(c));
        if (!s)
            continue;
        // Every node stands for one voxel: 200 nodes of volume 50 with a factor of 0.001 give 10.
        const double volume = double(counts[c]) * VoxelVolume() * AVolumeConversionFactor;
        AStrings << s->GetLegendText(legend) + QStringLiteral(" Count: ") + QString::number(counts[c])
                        + QStringLiteral(" Volume: ") + fixed(volume, 0) + QLatin1Char(' ') + AVolumeUnitLabel;
    }
}

// ---- Node selection --------------------------------------------------------------------

void TGrid::SelectNodesValue(TGrid &AOnOffGrid, double AMinValue, double AMaxValue) const
{
    SelectNodesValue(AOnOffGrid, AMinValue, AMaxValue, 0, 0, 0, FNumNodesX - 1, FNumNodesY - 1, FNumNodesZ - 1);
}

// The on/off grid works as a counter. A mark of 0 excludes a node for good, and any other mark
// rises by one each time the value lies in the range, both limits included. Starting from 1, a
// node that meets two successive criteria ends at 3. Marks stop at 255, as a wrap to 0 would
// switch the node off.
void TGrid::SelectNodesValue(TGrid &AOnOffGrid, double AMinValue, double AMaxValue, std::int32_t AStartX,
                             std::int32_t AStartY, std::int32_t AStartZ, std::int32_t AStopX, std::int32_t AStopY,
                             std::int32_t AStopZ) const
{
    if (AOnOffGrid.GridValueType() != TGridValueType::gvtByte)
        throw EInvalidArgument(QStringLiteral("AOnOffGrid must be Byte Type Grid"));
    // Only nodes that both grids hold take part.
    AStartX = std::max(AStartX, 0);
    AStartY = std::max(AStartY, 0);
    AStartZ = std::max(AStartZ, 0);
    AStopX = std::min({AStopX, FNumNodesX - 1, AOnOffGrid.NumNodesX() - 1});
    AStopY = std::min({AStopY, FNumNodesY - 1, AOnOffGrid.NumNodesY() - 1});
    AStopZ = std::min({AStopZ, FNumNodesZ - 1, AOnOffGrid.NumNodesZ() - 1});
    if (!AOnOffGrid.HasValues() || !HasValues())
        return;
    std::uint8_t *onOff = AOnOffGrid.ValuesByte();
    for (std::int32_t z = AStartZ; z <= AStopZ; ++z)
        for (std::int32_t y = AStartY; y <= AStopY; ++y)
            for (std::int32_t x = AStartX; x <= AStopX; ++x) {
                // The index comes from the on/off grid itself, because its dimensions may differ
                // from this grid's.
                std::uint8_t &mark = onOff[AOnOffGrid.NodeIndex(x, y, z)];
                if (mark == 0)
                    continue;
                const double v = GetValue(x, y, z);
                if (AMinValue <= v && v <= AMaxValue && mark < 255)
                    ++mark;
            }
}

// Spreads from the seed through connected nodes marked 1 whose value lies in the range, and marks
// them 2. Nodes marked 0 are barriers, and so are those already at 2 or higher. Unlike
// SelectNodesValue, it indexes both grids with this grid's NodeIndex, hence the demand for equal
// dimensions.
void TGrid::SelectNodesRegionGrow(TGrid &AOnOffGrid, double AMinValue, double AMaxValue, std::int32_t ASeedX,
                                  std::int32_t ASeedY, std::int32_t ASeedZ, TRegionGrowMode AGrowMode) const
{
    if (AOnOffGrid.GridValueType() != TGridValueType::gvtByte)
        throw EInvalidArgument(QStringLiteral("AOnOffGrid must be byte Grid"));
    TWaitCursor wait;
    // The on/off grid must hold every node of this grid.
    if (!HasValues() || !AOnOffGrid.HasValues() || AOnOffGrid.NumNodesX() != FNumNodesX
        || AOnOffGrid.NumNodesY() != FNumNodesY || AOnOffGrid.NumNodesZ() != FNumNodesZ)
        return;
    if (!NodeIndexValid(ASeedX, ASeedY, ASeedZ))
        return;
    std::uint8_t *onOff = AOnOffGrid.ValuesByte();
    std::uint8_t &seed = onOff[NodeIndex(ASeedX, ASeedY, ASeedZ)];
    if (seed == 0)
        return;
    // The seed is accepted without testing its value against the range; it only has to be switched
    // on.
    if (seed < 255)
        ++seed;

    // The vector doubles as a first-in, first-out queue: visit appends at the end while the loop
    // below advances a read index, so growth needs no recursion.
    TGridNodeRecords queue;
    queue.reserve(1000);
    queue.push_back({ASeedX, ASeedY, ASeedZ});
    auto visit = [&](std::int32_t x, std::int32_t y, std::int32_t z) {
        if (!NodeIndexValid(x, y, z))
            return;
        std::uint8_t &mark = onOff[NodeIndex(x, y, z)];
        if (mark != 1)
            return;
        const double v = GetValue(x, y, z);
        if (AMinValue <= v && v <= AMaxValue) {
            // Raising the mark before queueing ensures that a node enters the queue at most once,
            // which is what brings the loop to an end.
            mark = 2;
            queue.push_back({x, y, z});
        }
    };
    for (size_t read = 0; read < queue.size(); ++read) {
        // This has to be a copy: visit may append to the queue and move its storage, which would
        // leave a reference dangling.
        const TGridNodeRecord n = queue[read];
        switch (AGrowMode) {
        case TRegionGrowMode::rgmFace:
            visit(n.X - 1, n.Y, n.Z);
            visit(n.X + 1, n.Y, n.Z);
            visit(n.X, n.Y - 1, n.Z);
            visit(n.X, n.Y + 1, n.Z);
            visit(n.X, n.Y, n.Z - 1);
            visit(n.X, n.Y, n.Z + 1);
            break;
        case TRegionGrowMode::rgmFaceEdge:
            // Three 3 x 3 planes through the node together reach the 6 face and 12 edge
            // neighbours. Faces come up twice and the centre three times, which is harmless
            // because visit ignores nodes that are already marked.
            for (int b = -1; b <= 1; ++b)
                for (int a = -1; a <= 1; ++a)
                    visit(n.X + a, n.Y + b, n.Z);
            for (int b = -1; b <= 1; ++b)
                for (int a = -1; a <= 1; ++a)
                    visit(n.X + a, n.Y, n.Z + b);
            for (int b = -1; b <= 1; ++b)
                for (int a = -1; a <= 1; ++a)
                    visit(n.X, n.Y + a, n.Z + b);
            break;
        case TRegionGrowMode::rgmFaceEdgeCorner:
            for (int c = -1; c <= 1; ++c)
                for (int b = -1; b <= 1; ++b)
                    for (int a = -1; a <= 1; ++a)
                        visit(n.X + a, n.Y + b, n.Z + c);
            break;
        }
    }
}

// ---- Info texts and volumes --------------------------------------------------------------

void TGrid::GetGridInfo(QStringList &AStrings) const
{
    // The test is exact equality with the blank marker, so that marker is shown as a word and not
    // as a number.
    auto valueText = [this](const char *label, double v) {
        return QLatin1String(label) + (v == FBlankValue ? QStringLiteral("Blank") : fixed(v, 3));
    };
    AStrings << QStringLiteral("Value Type:   ") + GridValueTypeString();
    AStrings << QStringLiteral("Columns (X):  ") + QString::number(FNumNodesX);
    AStrings << QStringLiteral("Rows    (Y):  ") + QString::number(FNumNodesY);
    if (FIs3D)
        AStrings << QStringLiteral("Layers  (Z):  ") + QString::number(FNumNodesZ);
    AStrings << QStringLiteral("Cell size X:  ") + fixed(FNodeSpacingX, 4);
    AStrings << QStringLiteral("Cell size Y:  ") + fixed(FNodeSpacingY, 4);
    if (FIs3D)
        AStrings << QStringLiteral("Cell size Z:  ") + fixed(FNodeSpacingZ, 4);
    // The cached fields, without a scan: unscanned statistics show Blank.
    AStrings << valueText("Min value:    ", FMinValue);
    AStrings << valueText("Max value:    ", FMaxValue);
    AStrings << QStringLiteral("MinXRaster - MaxXRaster:  ") + fixed(FMinX, 4) + QStringLiteral(" - ")
                    + fixed(FMaxX, 4);
    AStrings << QStringLiteral("MinYRaster - MaxYRaster:  ") + fixed(FMinY, 4) + QStringLiteral(" - ")
                    + fixed(FMaxY, 4);
    if (FIs3D)
        AStrings << QStringLiteral("MinZRaster - MaxZRaster:  ") + fixed(FMinZ, 4) + QStringLiteral(" - ")
                        + fixed(FMaxZ, 4);
    AStrings << QStringLiteral("Nodes:        ") + QString::number(NumNodes());
    AStrings << QStringLiteral("Memory Usage: ") + FormatKB(FMemoryUsage);
}

// Treats the values of layer 0 as heights above zero and sums them over the non-blank cells. With
// 10 x 10 cells holding 2, 3 and a blank, the area is 200, the volume 500 and the mean 2.5.
// Negative values reduce the volume. Lines are appended to AStrings without clearing it.
void TGrid::GetGridVolumeInfo(QStringList &AStrings, TGrid &AGrid)
{
    const QChar dot = QLatin1Char('.');
    const double cell = AGrid.NodeSpacingX() * AGrid.NodeSpacingY();
    double area = 0, volume = 0, sum = 0;
    std::int64_t count = 0;
    // Row by row, in the order the values are stored.
    const double *values = AGrid.GridValueType() == TGridValueType::gvtDouble ? AGrid.ValuesDouble() : nullptr;
    for (std::int32_t y = 0; y < AGrid.NumNodesY(); ++y)
        for (std::int32_t x = 0; x < AGrid.NumNodesX(); ++x) {
            const double v = values ? values[AGrid.NodeIndex(x, y, 0)] : AGrid.GetValue(x, y, 0);
            if (AGrid.IsBlankValue(v))
                continue;
            ++count;
            area += cell;
            volume += v * cell;
            sum += v;
        }
    const double mean = count > 0 ? sum / double(count) : 0.0;
    auto f = [dot](double v, int d) { return FloatToStrFixed(v, d, dot); };
    const double minValue = AGrid.MinValue(), maxValue = AGrid.MaxValue();
    AStrings << QStringLiteral("Columns (X):  ") + QString::number(AGrid.NumNodesX());
    AStrings << QStringLiteral("Rows    (Y):  ") + QString::number(AGrid.NumNodesY());
    AStrings << QStringLiteral("Cell size X:  ") + f(AGrid.NodeSpacingX(), 3);
    AStrings << QStringLiteral("Cell size Y:  ") + f(AGrid.NodeSpacingY(), 3);
    AStrings << QStringLiteral("Min value:    ")
                    + (minValue == AGrid.BlankValue() ? QStringLiteral("Blank") : f(minValue, 3));
    AStrings << QStringLiteral("Max value:    ")
                    + (maxValue == AGrid.BlankValue() ? QStringLiteral("Blank") : f(maxValue, 3));
    AStrings << QStringLiteral("MinX - MaxX:  ") + f(AGrid.MinX(), 3) + QStringLiteral(" - ") + f(AGrid.MaxX(), 3);
    AStrings << QStringLiteral("MinY - MaxY:  ") + f(AGrid.MinY(), 3) + QStringLiteral(" - ") + f(AGrid.MaxY(), 3);
    AStrings << QStringLiteral("Nodes:        ") + QString::number(AGrid.NumNodes());
    AStrings << QString();
    AStrings << QStringLiteral("-------------");
    AStrings << QStringLiteral("Active nodes");
    AStrings << QStringLiteral("-------------");
    AStrings << QStringLiteral("Area:         ") + f(area, 2);
    AStrings << QStringLiteral("Mean:         ") + f(mean, 2);
    AStrings << QStringLiteral("Volume:       ") + f(volume, 2);
}

// Walks the grid with the smaller cells and samples the other at each of its nodes, summing up
// where the top lies above the bottom. All outputs are 0 when either grid is missing. Only layer 0
// of the walked grid is used.
void TGrid::GetDifferenceVolume(const TGrid *ATopGrid, const TGrid *ABottomGrid, const TqmCoords *APolygon,
                                double &AArea, double &AVolume, double &AThickness)
{
    AArea = AVolume = AThickness = 0;
    if (!ATopGrid || !ABottomGrid)
        return;
    const double aTop = ATopGrid->NodeSpacingX() * ATopGrid->NodeSpacingY();
    const double aBot = ABottomGrid->NodeSpacingX() * ABottomGrid->NodeSpacingY();
    // With top cells of 100 and bottom cells of 400 the top grid is walked and each node stands
    // for 100. Equal cells also select the top grid.
    const bool walkTop = aBot >= aTop;
    const TGrid &walked = walkTop ? *ATopGrid : *ABottomGrid;
    const TGrid &other = walkTop ? *ABottomGrid : *ATopGrid;
    const double cellArea = walkTop ? aTop : aBot;

    // Nodes outside the polygon's extent need no polygon test.
    double pMinX = -1e300, pMaxX = 1e300, pMinY = -1e300, pMaxY = 1e300;
    const bool usePolygon = APolygon != nullptr;
    if (usePolygon) {
        // The inverted start box shrinks onto the polygon's points. A polygon without points
        // leaves it inverted, so every row is skipped and the results stay 0, whereas a null
        // polygon means no restriction at all.
        pMinX = pMinY = 1e300;
        pMaxX = pMaxY = -1e300;
        for (int i = 0; i < APolygon->Count(); ++i) {
            const TqmCoord *c = APolygon->GetItem(i);
            pMinX = std::min(pMinX, c->Easting());
            pMaxX = std::max(pMaxX, c->Easting());
            pMinY = std::min(pMinY, c->Northing());
            pMaxY = std::max(pMaxY, c->Northing());
        }
    }

    double diffSum = 0;
    std::int64_t compared = 0;
    for (std::int32_t y = 0; y < walked.NumNodesY(); ++y) {
        const double ny = walked.CellMidY(y);
        if (usePolygon && (ny < pMinY || ny > pMaxY))
            continue;
        for (std::int32_t x = 0; x < walked.NumNodesX(); ++x) {
            const double v = walked.GetValue(x, y, 0);
            if (walked.IsBlankValue(v))
                continue;
            const double nx = walked.CellMidX(x);
            if (usePolygon && (nx < pMinX || nx > pMaxX || !PointInPolygon(nx, ny, *APolygon)))
                continue;
            double o = 0;
            if (!other.GetValueAt2(nx, ny, o) || other.IsBlankValue(o))
                continue;
            // Counted before the sign is known, so nodes where the top is not above the bottom
            // enter the mean thickness as 0 but add no area or volume. Differences of 4 and -1 on
            // cells of 100 give area 100, volume 400 and thickness 2.
            ++compared;
            // Undoes the choice of the walked grid, so that the difference is top minus bottom in
            // either case.
            const double t = walkTop ? v : o;
            const double b = walkTop ? o : v;
            if (t > b) {
                AArea += cellArea;
                AVolume += (t - b) * cellArea;
                diffSum += t - b;
            }
        }
    }
    if (compared > 0)
        AThickness = diffSum / double(compared);
}
