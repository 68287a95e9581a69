#pragma once
// The engines of the toolbox's grid tools: the node loop every tool shares
// (layer by layer, row by row, column by column, with progress and Stop), the
// value operations of one grid, the resampling and mosaic of several grids
// onto a new geometry, and the simplification of a polyline text file.
// Model only: the dialogs that drive them live in the toolbox's user interface.
#include "kvErrors.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

class TGrid;
enum class TGridValueType : std::uint8_t;
class TfProgress;

// A toolbox tool could not read its input or write its result.
class EToolboxToolError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// ---- The node loop ---------------------------------------------------------------

// Visits the nodes of a grid in the order z (outermost), y, x (innermost),
// each from 0 upward. The progress form, when given, is refreshed every
// UpdateInterval nodes (which also lets a click on its Stop button through);
// once its Stopped flag is set the loop leaves the current row and skips
// every later node, so a stopped run ends at once and keeps what it computed.
class TekToolboxNodeLoop
{
public:
    static constexpr int UpdateInterval = 1000;
    // Starts the progress form with the tools' common text, the node count
    // and the Stop button; nothing when AProgress is null.
    static void StartProgress(TfProgress *AProgress, std::int64_t ANumNodes);

    explicit TekToolboxNodeLoop(TfProgress *AProgress) : FProgress(AProgress) {}

    // AVisitRow(y, z, x0, x1) computes the nodes x0 <= x < x1 of one row.
    // True when every node was visited, false when the run was stopped.
    template <class F> bool Run(std::int32_t ANumX, std::int32_t ANumY, std::int32_t ANumZ, F &&AVisitRow)
    {
        for (std::int32_t z = 0; z < ANumZ; ++z)
            for (std::int32_t y = 0; y < ANumY; ++y)
                for (std::int32_t x = 0; x < ANumX;) {
                    if (FStopped)
                        return false;
                    const std::int32_t n =
                        static_cast<std::int32_t>(std::min<std::int64_t>(ANumX - x, UpdateInterval - FInChunk));
                    AVisitRow(y, z, x, x + n);
                    x += n;
                    FInChunk += n;
                    if (FInChunk >= UpdateInterval) {
                        FInChunk = 0;
                        Tick();
                    }
                }
        return !FStopped;
    }
    bool Stopped() const { return FStopped; }
    std::int64_t Visited() const { return FDone + FInChunk; }

private:
    void Tick();
    TfProgress *FProgress;
    std::int64_t FDone = 0;
    std::int32_t FInChunk = 0;
    bool FStopped = false;
};

// ---- Value operations of one grid -----------------------------------------------

// The operations by their codes; 1 to 7 for continuous grids, 8 to 10 for
// discrete (byte and word) grids, 0 for both.
enum class TekGridValueOperation {
    gvoNone = 0,
    gvoSetValue = 1,
    gvoAddValue = 2,
    gvoMultiply = 3,
    gvoBlankAbove = 4,
    gvoBlankBelow = 5,
    gvoFillBlanks = 6,
    gvoSmooth = 7,
    gvoReplace = 8,
    gvoFillDown = 9,
    gvoFillUp = 10
};

struct TekGridValueOperationSettings
{
    TekGridValueOperation Operation = TekGridValueOperation::gvoNone;
    double Value = 0;           // "Value:"
    bool ApplyToBlanks = false; // in force for "Set Value" only
    std::int32_t BoxRadius = 1; // "Smooth"
    double OldSymbol = 0;       // "Replace"
    double NewSymbol = 0;
    bool NewSymbolBlank = false;
};

// The caption of an operation, and the operation of a caption (gvoNone when none matches).
QString GridValueOperationCaption(TekGridValueOperation AOperation);
TekGridValueOperation GridValueOperationOfCaption(const QString &ACaption);
// The operations a grid of that kind offers, "(none)" first.
std::vector<TekGridValueOperation> GridValueOperationsOffered(bool ADiscrete);

// AResult becomes a copy of ASource (geometry, value type and values) in which
// every node the operation computes holds its rule's value; every rule reads
// the source only. False when the run was stopped (unvisited nodes keep the
// copied value).
bool ToolboxGridValueOperation(const TGrid &ASource, const TekGridValueOperationSettings &ASettings, TGrid &AResult,
                               TfProgress *AProgress = nullptr);

// ---- Resample and mosaic ---------------------------------------------------------

enum class TekResampleMethod { rsmMean = 0, rsmSum = 1, rsmMin = 2, rsmMax = 3, rsmTop = 4 };

struct TekResampleGeometry
{
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0, MinZ = 0, MaxZ = 0;
    std::int32_t NumX = 2, NumY = 2, NumZ = 1;
    bool Is3D = false;
};

// The box-mean radius (in source nodes) and its search distance of one
// source grid for an output X spacing: 0 unless the output is coarser in X.
void ToolboxResampleSearch(double AOutputSpacingX, const TGrid &ASource, std::int32_t &ARadius, double &ADistance);

// Builds AOutput on the geometry (double values for 2D; for 3D the sources'
// value type when they share one, else double), every node blank, then
// samples the grids (listed highest priority first) at every output node and
// combines the samples by the method. The four-node value (2D, "Mean", output
// coarser in X and Y) is the bilinear interpolation of the four source nodes
// around the position, the weights of blank nodes left out. False when stopped.
bool ToolboxResampleGrids(const std::vector<const TGrid *> &AGrids, const TekResampleGeometry &AGeometry,
                          TekResampleMethod AMethod, bool AInterpolate3D, TGrid &AOutput,
                          TfProgress *AProgress = nullptr);

// ---- Polyline simplification -------------------------------------------------

struct TekSimplifyFileSettings
{
    QChar Delimiter = u';';
    QChar DecimalSeparator = u'.';
    QString FieldX = QStringLiteral("X");
    QString FieldY = QStringLiteral("Y");
    double Precision = 30;
};

struct TekSimplifyResult
{
    bool Success = false;
    QString Message; // the reason of a failure
    std::vector<std::int32_t> OrigX, OrigY;
    std::vector<std::int32_t> SimpleX, SimpleY;
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

// The output file of a polyline file: "_simp" before the extension.
QString SimplifyPolylineOutputName(const QString &AFileName);
// Reads the file as one polyline (points to whole numbers, halves to even)
// and simplifies it with the precision as tolerance.
TekSimplifyResult ToolboxSimplifyPolylineFile(const QString &AFileName, const TekSimplifyFileSettings &ASettings);
// Writes "X;Y" and one line per kept point.
void ToolboxWriteSimplifiedPolyline(const QString &AFileName, const TekSimplifyResult &AResult);

// The preview's screen points of a line within a box of the given size; a
// line without extent in x or y is drawn at the box's left or bottom edge.
struct TekPreviewPoint
{
    std::int32_t X = 0, Y = 0;
};
std::vector<TekPreviewPoint> SimplifyPreviewPoints(const std::vector<std::int32_t> &AX,
                                                   const std::vector<std::int32_t> &AY, double AMinX, double AMaxX,
                                                   double AMinY, double AMaxY, int AWidth, int AHeight);

// ---- Text files to grids -------------------------------------------------------

struct TekTextToGridSettings
{
    QChar Delimiter = u';';
    QChar DecimalSeparator = u'.';
    QString FieldX = QStringLiteral("X");
    QString FieldY = QStringLiteral("Y");
    QString FieldZ = QStringLiteral("Z");
    QString FieldValue; // empty: a 2D grid of Z
    double SpacingX = 50, SpacingY = 50, SpacingZ = 10;
    TGridValueType ValueType{}; // of a 3D grid
    bool OverrideValue = false; // 3D: every reached node gets OverrideWith
    double OverrideWith = 0;
};

// The grid a text file becomes: beside it with ".grd" (2D) or ".grd3" (3D).
QString TextToGridOutputName(const QString &AFileName, bool A3D);

// Bins the readable points of the file into the nodes whose cells hold them
// (the later line wins); unreadable lines are skipped. False when stopped or
// when no line holds a readable point (AMessage then says so and AGrid is
// left empty: no extent or allocation is made from nothing).
bool ToolboxTextFileToGrid(const QString &AFileName, const TekTextToGridSettings &ASettings, TGrid &AGrid,
                           QString &AMessage, TfProgress *AProgress = nullptr,
                           const QString &AProgressText = QString());

// ---- Raster files to grids in another coordinate system ---------------------------

// What the reprojection tool shows of a raster file: its kind, coordinate
// system, extent and cell counts, as information lines.
struct TekRasterFileInfo
{
    bool Opened = false;
    int Epsg = 0;
    QString CSName;
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
    int NX = 0, NY = 0;
};
TekRasterFileInfo ToolboxRasterFileInfo(const QString &AFileName);
QStringList ToolboxRasterInfoLines(const QString &AFileName, const TekRasterFileInfo &AInfo);
// The name of an EPSG coordinate system, empty when the code is unknown.
QString ToolboxEpsgName(int AEpsg);

// Takes a grid's node rows while the grid is made: Start once the grid has
// its geometry (on the calling thread), then Row for each node row (the
// lowest row 0) as soon as its values are final, on other threads (several
// at once for different rows) and in no fixed order. Every row comes at least once; a row that comes again has
// changed since. An exception from Row ends the making and is raised again
// on the calling thread.
class TToolboxGridRowSink
{
public:
    virtual ~TToolboxGridRowSink() = default;
    virtual void Start(const TGrid &AGrid) = 0;
    virtual void Row(const TGrid &AGrid, std::int32_t ARow) = 0;
};

// Warps the raster (bilinear, on all the cores) into the output system onto
// cells of exactly ANodeSpacing (in the output system's units; between a
// geographic and a projected system carried over by the raster's cell size
// in both) that cover the raster's extent there from its west and north
// edges; the grid's nodes are the cells' centres, single values, -99999 and
// the raster's no-data blank. ARows, when given, takes the rows as they are
// warped. False with AError when the file cannot be read or warped.
bool ToolboxRasterToGrid(const QString &AFileName, double ANodeSpacing, int AOutputEpsg, TGrid &AGrid, QString &AError,
                         TToolboxGridRowSink *ARows = nullptr);

// ---- Blanking by grid ---------------------------------------------------------------

// AResult becomes a copy of AModify with its nodes blanked where the deciding
// grid lies below (ABlankWhereGrid2Below, "Grid 2 < Grid 1") or above it; a 3D
// grid blanked by a 2D grid compares each node's elevation with the surface.
// Nodes where either grid is blank, or outside the deciding grid, stay.
// False when stopped.
bool ToolboxBlankGridByGrid(const TGrid &AModify, const TGrid &ADecide, bool ABlankWhereGrid2Below, TGrid &AResult,
                            TfProgress *AProgress = nullptr);

// ---- Order consistency ----------------------------------------------------------------

struct TekConsistencyLimits
{
    bool UseMin = true;
    double Min = 0;
    bool UseMax = false;
    double Max = 0;
};

// Adds to every node of ACount (a double grid) the number of limits the pair
// breaks there: d = upper - lower, min > d + 0.001 and d > max + 0.001 each
// count 1; nodes where either grid is blank or lacks the position add
// nothing. ASameGeometry reads both grids at the count grid's own indices.
// False when stopped (the nodes not visited add nothing).
bool ToolboxConsistencyAddPair(const TGrid &AUpper, const TGrid &ALower, bool ASameGeometry,
                               const TekConsistencyLimits &ALimits, TGrid &ACount, TfProgress *AProgress = nullptr);

// ---- Stacking and unstacking ----------------------------------------------------------

// The elevation of row ARow (0 for the top) among ACount stacked grids.
double StackLayerElevation(int ARow, int ACount, double ABottom, double ASpacing);
// The 2D file of layer AZ (0 the lowest) of a 3D grid file: "<name>_<n>_<elevation 0.00>.grd"
// in the folder, n counting from 1 at the top layer, "." as decimal separator.
QString UnstackLayerFileName(const QString &AFolder, const QString &AGridFileName, const TGrid &AGrid, std::int32_t AZ);

// ---- Blanking by geometry -------------------------------------------------------------

enum class TekBlankGeometryMode { bgmPoints = 0, bgmLine = 1, bgmPolygon = 2 };
struct TekPlanPoint
{
    double X = 0, Y = 0;
};

// Whether a plan position is near the geometry: closer than the radius to a
// point; within the radius of a segment whose rectangle (widened by 0.5) holds
// the foot of the perpendicular, or of an inner vertex (no caps at the ends);
// inside the polygon (crossing number).
bool BlankGeometryNear(const std::vector<TekPlanPoint> &APoints, TekBlankGeometryMode AMode, double ARadius, double AX,
                       double AY);
// AResult becomes a copy of AGrid with the nodes near the geometry (AInside)
// or away from it blanked, in whole columns; with points, a node exactly at
// the radius is never blanked. False when stopped.
bool ToolboxBlankGridByGeometry(const TGrid &AGrid, const std::vector<TekPlanPoint> &APoints,
                                TekBlankGeometryMode AMode, bool AInside, double ARadius, TGrid &AResult,
                                TfProgress *AProgress = nullptr);

// ---- Contour lines ------------------------------------------------------------------

// The levels and fields of the contour lines of a raster file.
struct TekContourSettings
{
    double Interval = 10;            // a level every Interval from Offset (ignored with fixed levels)
    double Offset = 0;               // the level the intervals count from
    std::vector<double> FixedLevels; // when not empty: exactly these levels
    QString IdField = QStringLiteral("ID");
    QString ElevationField = QStringLiteral("elev"); // empty: no elevation field
    bool ThreeD = true;                              // every vertex carries its level as Z
    bool IgnoreNoData = false;                       // every node is a value, the file's no-data value too
    bool HasNoData = false;                          // NoData in place of the file's no-data value
    double NoData = 0;
    QString LayerName = QStringLiteral("contour"); // where the output format names its layers
};

// The vector driver GDAL writes a file of that name with: the first one that
// creates vector files and lists the extension; empty when none does.
QString ContourOutputDriver(const QString &AOutput);

// Writes the contour lines of the first band of a raster file GDAL reads to a
// new vector file (its driver by its extension): a line layer with the
// integer field "ID" (width 8) and the real elevation field, each line
// oriented with the higher side on its right. The rows are read, contoured
// and written on threads of their own; the calling thread meanwhile keeps the
// progress form, when given, up to date: it counts the rows (refreshed a few
// times a second, with the pending events run) and its Stop ends the run:
// then the answer is false. The lines are written beside the output under a
// temporary name and replace a file of its name (with all the parts of a
// shape file) only when the run ends well: a stopped or failed run leaves
// that file as it was. Throws EToolboxToolError (with GDAL's message) when
// the raster cannot be read or the output cannot be written.
bool ToolboxContourFile(const QString &AGridFile, const QString &AOutput, const TekContourSettings &ASettings,
                        TfProgress *AProgress = nullptr);
