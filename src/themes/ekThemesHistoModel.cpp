/*
 * Counts the voxels of 3D grids into histogram bins, by value (mode 1), by code (mode 2) or by
 * value for chosen codes (mode 3). ExecuteHistoCalc loads the grids and the limiting surfaces and
 * region into members, then CalcHistogram picks the mode. Both counting loops first call
 * PrepareColumns, which reduces the limits to a used flag and a z range per column. Results go
 * into the caller's parameter structure, which is then passed to the registered listeners.
 */
#include "ekThemesHistoModel.h"

#include "ekThemeFacade.h"
#include "kvLog.h"
#include "kvUserQuestion.h"
#include "qmMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

void THistoModel::AddHistoCompleteListener(const QUuid &AKey, TOnHistoResultComplete AListener)
{
    FHistoCompleteListeners.Add(AKey, std::move(AListener));
}

void THistoModel::RemoveHistoCompleteListener(const QUuid &AKey)
{
    FHistoCompleteListeners.Remove(AKey);
}

// "12_Sand" and "12" both give 12. "_Sand" and "Sand" have no number before the underscore or the
// end, so the result is false and AValue 0.
bool THistoModel::LithologyValue(const QString &AEntry, int &AValue)
{
    const qsizetype us = AEntry.indexOf(QLatin1Char('_'));
    bool ok = false;
    AValue = (us >= 0 ? AEntry.left(us) : AEntry).trimmed().toInt(&ok);
    return ok;
}

bool THistoModel::LoadGrids(const TCalcParamsAndResult &AParams, QString &AError)
{
    // A grid that is not found is an error: counting the copy of an earlier
    // run would report a grid the user did not choose.
    FFloatingGrid = TGrid();
    FByteGrid = TGrid();
    // Mode 3 needs both grids: values come from the float grid, the mask from the byte grid. A
    // grid the mode does not need stays empty.
    const bool needFloat = AParams.CalcMode == 1 || AParams.CalcMode == 3;
    const bool needByte = AParams.CalcMode == 2 || AParams.CalcMode == 3;
    if (needFloat && !TObjHandlingUtils::GetGrid3D(AParams.FloatGrid, FFloatingGrid)) {
        AError = QStringLiteral("The 3D grid \"%1\" was not found").arg(AParams.FloatGrid);
        return false;
    }
    if (needByte && !TObjHandlingUtils::GetGrid3D(AParams.ByteGrid, FByteGrid)) {
        AError = QStringLiteral("The 3D grid \"%1\" was not found").arg(AParams.ByteGrid);
        return false;
    }
    return true;
}

bool THistoModel::InitConstrains(const TCalcParamsAndResult &AParams, QString &AError)
{
    // Flags and grids are reset together, and a flag is set again after its grid or fence has
    // loaded, so PrepareColumns does not read a limit that is not there. An empty name means no
    // such limit.
    FUpperConstrain = FLowerConstrain = FRegionConstrain = false;
    FUpperGrid2D = TGrid();
    FLowerGrid2D = TGrid();
    FFenceCoordsRegion.Clear();
    if (!AParams.LowerSurface.isEmpty()) {
        if (!TObjHandlingUtils::GetGrid(AParams.LowerSurface, FLowerGrid2D)) {
            AError = QStringLiteral("The surface \"%1\" was not found").arg(AParams.LowerSurface);
            return false;
        }
        FLowerConstrain = true;
    }
    if (!AParams.UpperSurface.isEmpty()) {
        if (!TObjHandlingUtils::GetGrid(AParams.UpperSurface, FUpperGrid2D)) {
            AError = QStringLiteral("The surface \"%1\" was not found").arg(AParams.UpperSurface);
            return false;
        }
        FUpperConstrain = true;
    }
    if (!AParams.RegionIn.isEmpty()) {
        if (!TObjHandlingUtils::GetRegionFenceNodes(AParams.RegionIn, FFenceCoordsRegion)) {
            AError = QStringLiteral("The region \"%1\" was not found").arg(AParams.RegionIn);
            return false;
        }
        FRegionConstrain = true;
    }
    return true;
}

// Works out the limits once per column instead of per voxel, since surfaces and region do not vary
// with z. Entry j * nx + i belongs to column (i, j); the counting loops must use the same index
// and run over the same grid. Columns without a limit keep infinite bounds, which any finite z
// passes.
void THistoModel::PrepareColumns(const TGrid &AGrid)
{
    const std::size_t nx = std::size_t(std::max(AGrid.NumNodesX(), 0));
    const std::size_t ny = std::size_t(std::max(AGrid.NumNodesY(), 0));
    FColumnUsed.assign(nx * ny, 1);
    FColumnUpper.assign(nx * ny, std::numeric_limits<double>::infinity());
    FColumnLower.assign(nx * ny, -std::numeric_limits<double>::infinity());
    for (std::size_t j = 0; j < ny; ++j)
        for (std::size_t i = 0; i < nx; ++i) {
            const std::size_t c = j * nx + i;
            const double x = AGrid.CellMidX(std::int32_t(i));
            const double y = AGrid.CellMidY(std::int32_t(j));
            if (FRegionConstrain && !PointInPolygon(x, y, FFenceCoordsRegion)) {
                FColumnUsed[c] = 0;
                continue;
            }
            if (FUpperConstrain) {
                const double v = ThemeSurfaceValueAt(FUpperGrid2D, x, y);
                // Where a chosen surface has no value the column's limit is unknown, so the whole
                // column is left out instead of being counted without that limit.
                if (FUpperGrid2D.IsBlankValue(v) || std::isnan(v))
                    FColumnUsed[c] = 0;
                else
                    FColumnUpper[c] = v;
            }
            if (FLowerConstrain) {
                const double v = ThemeSurfaceValueAt(FLowerGrid2D, x, y);
                if (FLowerGrid2D.IsBlankValue(v) || std::isnan(v))
                    FColumnUsed[c] = 0;
                else
                    FColumnLower[c] = v;
            }
        }
}

bool THistoModel::InitBins(TCalcParamsAndResult &AParams, QString &AError)
{
    AParams.XFloatValues.clear();
    AParams.YIntegerValues.clear();
    if (!(AParams.BinSize > 0) || !std::isfinite(AParams.BinStart)) {
        AError = QStringLiteral("The bin size must be above 0");
        return false;
    }
    // The maximum of the whole grid is used, whatever the region and surfaces, so the bin axis
    // stays the same when those change.
    const double m = FFloatingGrid.MaxValue();
    double n = 1;
    // The 2 extra bins keep the maximum inside the axis with an empty bin after it: start 0, size
    // 2 and maximum 10 give ceil(5) + 2 = 7 bins, the maximum falls in [10, 12) and [12, 14) stays
    // empty. A start far above the maximum gives one bin.
    if (std::isfinite(m) && !FFloatingGrid.IsBlankValue(m))
        n = std::max(1.0, std::ceil((m - AParams.BinStart) / AParams.BinSize) + 2);
    // Compared as a double before the conversion to int, which would be undefined for a count
    // beyond the int range.
    if (n > MaxBinCount) {
        AError = QStringLiteral("Too many bins (%1): please choose a larger bin size (at most %2 bins)")
                     .arg(n, 0, 'f', 0)
                     .arg(MaxBinCount);
        return false;
    }
    const int count = int(n);
    AParams.XFloatValues.resize(std::size_t(count));
    for (int i = 0; i < count; ++i)
        AParams.XFloatValues[std::size_t(i)] = AParams.BinStart + i * AParams.BinSize;
    AParams.YIntegerValues.assign(std::size_t(count), 0);
    return true;
}

void THistoModel::CountFloat(TCalcParamsAndResult &AParams, bool AMasked)
{
    const TGrid &g = FFloatingGrid;
    PrepareColumns(g);
    const std::vector<double> &edges = AParams.XFloatValues;
    std::vector<int> &counts = AParams.YIntegerValues;
    const int n = int(edges.size());
    const double start = AParams.BinStart;
    const double size = AParams.BinSize;
    const double upperEdge = start + n * size; // upper edge of the last bin
    const std::int32_t nx = g.NumNodesX();
    const std::int32_t ny = g.NumNodesY();
    const std::int32_t nz = g.NumNodesZ();
    for (std::int32_t i = 0; i < nx; ++i)
        for (std::int32_t j = 0; j < ny; ++j) {
            const std::size_t c = std::size_t(j) * std::size_t(nx) + std::size_t(i);
            if (!FColumnUsed[c])
                continue;
            const double upper = FColumnUpper[c];
            const double lower = FColumnLower[c];
            const double x = g.CellMidX(i);
            const double y = g.CellMidY(j);
            for (std::int32_t k = 0; k < nz; ++k) {
                const double z = g.CellMidZ(k);
                // The lower limit is exclusive and the upper inclusive, so a voxel centre exactly
                // on a surface shared by two stacked layers counts in just one of them.
                if (!(z <= upper && z > lower))
                    continue;
                const double v = g.GetValue(i, j, k);
                if (g.IsBlankValue(v) || std::isnan(v))
                    continue;
                if (AMasked) {
                    // The byte grid is sampled by position, not by index, so the two grids may
                    // differ in size and spacing.
                    const double code = FByteGrid.GetValueAt(x, y, z);
                    if (FByteGrid.IsBlankValue(code) || std::isnan(code))
                        continue;
                    // The search relies on CalcHistogram having sorted the list; with an empty
                    // list nothing is counted.
                    if (!std::binary_search(FLithologyValues.begin(), FLithologyValues.end(), int(std::lround(code))))
                        continue;
                }
                // Each bin holds [lower edge, next edge): floor, then the same
                // comparisons against the edges themselves, so that rounding
                // never moves a value on an edge to the neighbour bin.
                if (v < start || v >= upperEdge)
                    continue;
                // With start 10 and size 2, 13.9 gives floor(1.95) = 1, the bin [12, 14), and 14
                // gives 2. The range test above has to come first, because it bounds the quotient
                // before the conversion to int.
                int b = int(std::floor((v - start) / size));
                b = std::clamp(b, 0, n - 1);
                if (v < edges[std::size_t(b)])
                    --b;
                else if (b + 1 < n && v >= edges[std::size_t(b + 1)])
                    ++b;
                if (b >= 0 && b < n)
                    ++counts[std::size_t(b)];
            }
        }
}

bool THistoModel::CalcHistogram(TCalcParamsAndResult &AParams, QString &AError)
{
    FSkippedVoxels = 0;
    switch (AParams.CalcMode) {
    case 1:
        if (!InitBins(AParams, AError))
            return false;
        CountFloat(AParams, false);
        return true;
    case 3:
        FLithologyValues.clear();
        for (const QString &e : AParams.SymbolList) {
            int v = 0;
            if (LithologyValue(e, v))
                FLithologyValues.push_back(v);
            else
                WriteLog(QStringLiteral("Histogram: the lithology entry \"%1\" has no code; it is left out").arg(e));
        }
        std::sort(FLithologyValues.begin(), FLithologyValues.end());
        if (!InitBins(AParams, AError))
            return false;
        CountFloat(AParams, true);
        return true;
    case 2: {
        AParams.XFloatValues.clear();
        // Counts are indexed by code, so a largest symbol value of 4 gives five entries, 0 to 4.
        // Without symbols maxCode is -1, the list is empty and each voxel that has a code is
        // skipped.
        const int maxCode = AParams.Symbols.Count() > 0 ? AParams.Symbols.MaxValue() : -1;
        if (maxCode > MaxBinCount) {
            AError = QStringLiteral("The symbol value %1 is too large for a histogram").arg(maxCode);
            return false;
        }
        std::vector<int> &counts = AParams.YIntegerValues;
        counts.assign(std::size_t(std::max(maxCode + 1, 0)), 0);
        const TGrid &g = FByteGrid;
        PrepareColumns(g);
        const std::int32_t nx = g.NumNodesX();
        const std::int32_t ny = g.NumNodesY();
        const std::int32_t nz = g.NumNodesZ();
        for (std::int32_t i = 0; i < nx; ++i)
            for (std::int32_t j = 0; j < ny; ++j) {
                const std::size_t c = std::size_t(j) * std::size_t(nx) + std::size_t(i);
                if (!FColumnUsed[c])
                    continue;
                for (std::int32_t k = 0; k < nz; ++k) {
                    const double z = g.CellMidZ(k);
                    if (!(z <= FColumnUpper[c] && z > FColumnLower[c]))
                        continue;
                    const double v = g.GetValue(i, j, k);
                    if (g.IsBlankValue(v) || std::isnan(v))
                        continue;
                    const long code = std::lround(v);
                    // Codes outside the list would index past its ends, so they are tallied for
                    // the log instead. A code within 0 to maxCode counts even when no symbol has
                    // that value.
                    if (code < 0 || code > maxCode) {
                        ++FSkippedVoxels;
                        continue;
                    }
                    ++counts[std::size_t(code)];
                }
            }
        if (FSkippedVoxels > 0)
            WriteLog(QStringLiteral("Histogram: %1 voxels of \"%2\" have a code without a symbol and are not counted")
                         .arg(FSkippedVoxels)
                         .arg(AParams.ByteGrid));
        return true;
    }
    default:
        AParams.XFloatValues.clear();
        AParams.YIntegerValues.clear();
        return true;
    }
}

bool THistoModel::ExecuteHistoCalc(TCalcParamsAndResult &ACalcParams)
{
    QString error;
    bool ok = true;
    // A chart-only run counts again in the grids and limits of the last full run, so newly chosen
    // grids, surfaces or regions have no effect in it.
    if (!ACalcParams.UpdateChartOnly)
        ok = LoadGrids(ACalcParams, error) && InitConstrains(ACalcParams, error);
    if (ok)
        ok = CalcHistogram(ACalcParams, error);
    if (!ok) {
        // The structure may still hold an earlier result, so it is emptied. Listeners are notified
        // after a failure too and must accept empty lists.
        ACalcParams.XFloatValues.clear();
        ACalcParams.YIntegerValues.clear();
        AskUser(error, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    FHistoCompleteListeners.Notify(ACalcParams);
    return ok;
}
