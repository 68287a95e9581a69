/*
 * Derives from wells how the share of each lithology category depends on the value of a 3D grid,
 * then applies that relation to the grid. ComputeHistogram sorts the layer lengths found in grid
 * cells into value bins, and NormalizeTransferFunctions turns them into fractions per bin.
 * ExecuteCalculation looks up each node's bin and writes one grid of fractions per category. The
 * histogram must come first, since the run uses the grid and functions it stored, and both need
 * the same bin size.
 */
#include "kvTRANSBORHOLEModel.h"

#include "kvColor.h"
#include "kvErrors.h"
#include "kvFenceRegion.h"
#include "kvGrid3D.h"
#include "kvSimHelpers.h"
#include "kvUserQuestion.h"
#include "kvWells.h"
#include "qmColorScale.h"
#include "qmGrid.h"

#include <QDir>

#include <cmath>

void TTRANSBORHOLEModel::AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack)
{
    // emplace would ignore a second callback under the same key, so the duplicate is reported.
    if (FCalcCompleteListeners.count(AKey))
        throw kv::EKvError(QString("Duplicate listener key \"%1\"").arg(AKey));
    FCalcCompleteListeners.emplace(AKey, std::move(ACallBack));
}

void TTRANSBORHOLEModel::RemoveCalculationCompleteListener(const QString &AKey)
{
    FCalcCompleteListeners.erase(AKey);
}

void TTRANSBORHOLEModel::AddTransferFunctionsCompleteListener(const QString &AKey,
                                                              TOnTransferFunctionsComplete ACallBack)
{
    if (FTransferFunctionsCompleteListeners.count(AKey))
        throw kv::EKvError(QString("Duplicate listener key \"%1\"").arg(AKey));
    FTransferFunctionsCompleteListeners.emplace(AKey, std::move(ACallBack));
}

void TTRANSBORHOLEModel::RemoveTransferFunctionsCompleteListener(const QString &AKey)
{
    FTransferFunctionsCompleteListeners.erase(AKey);
}

void TTRANSBORHOLEModel::ComputeHistogram(TekKvWells *AWells, TekKvGrid3D *AGrid3D, const QStringList &ACategories,
                                          int ABinCount, const TekKvFenceRegion *ARegion)
{
    // Without wells nothing happens and no listener is called. This and the next two checks come
    // before the clearing, so earlier results survive them.
    if (!AWells)
        return;
    if (!AGrid3D || !AGrid3D->Grid())
        throw kv::EKvError("Choose a 3D grid first.");
    if (ABinCount < 1)
        throw kv::EKvError("The bin size must be at least 1.");
    FTransferFunctions.clear();
    FOrigTransferFunctions.clear();
    if (FOnSTDTextChanged)
        FOnSTDTextChanged("Reading grouping information");
    // Entry c here, in the codes and in both function lists belongs to the same category, so the
    // order must stay equal.
    std::vector<QList<int>> symbolValues;
    for (const QString &line : ACategories) {
        // "Sand:1;2" gives a category named Sand with the symbol values 1 and 2. Spaces around a
        // value and empty parts are accepted.
        const QStringList parts = line.split(':');
        if (parts.size() < 2)
            throw kv::EKvError(QString("The category line \"%1\" has no values").arg(line));
        QList<int> values;
        for (const QString &v : parts[1].split(';', Qt::SkipEmptyParts)) {
            bool ok = false;
            values << v.trimmed().toInt(&ok);
            if (!ok)
                throw kv::EKvError(QString("'%1' is not a valid integer value").arg(v));
        }
        symbolValues.push_back(values);
        FTransferFunctions.push_back(std::make_unique<TKvTRANSFERFUNCTION>(parts[0]));
        FOrigTransferFunctions.push_back(std::make_unique<TKvTRANSFERFUNCTION>(parts[0]));
    }
    FGrid3D = AGrid3D;
    TGrid &g = *AGrid3D->Grid();
    // The range is widened to whole numbers where the values are positive: 3.4 to 47.2 becomes 3
    // to 48.
    const double lo = std::trunc(g.MinValue());
    const double hi = std::ceil(g.MaxValue());
    for (auto *list : {&FTransferFunctions, &FOrigTransferFunctions})
        for (auto &t : *list) {
            t->MinValue = lo;
            t->MaxValue = hi;
        }
    // Counts the multiples of the bin size up to one bin past the top. For 0 to 100 with size 10,
    // v runs to 109 and gives 11 bins, so the value 100 still has bin 10.
    int nb = 0;
    for (long long v = (long long)lo; v <= (long long)hi + ABinCount - 1; ++v)
        if (v % ABinCount == 0)
            ++nb;
    for (auto *list : {&FTransferFunctions, &FOrigTransferFunctions})
        for (auto &t : *list)
            t->Values.assign(size_t(nb), 0.0);
    const int nw = AWells->StackCount();
    for (auto &t : FTransferFunctions)
        t->InitializeWellCountArray(nb, nw);
    std::vector<QStringList> codes(symbolValues.size());
    for (size_t c = 0; c < symbolValues.size(); ++c)
        AWells->GetSymbolTextList(symbolValues[c], codes[c]);
    const int nx = g.NumNodesX(), ny = g.NumNodesY(), nz = g.NumNodesZ();
    for (int i = 0; i < ny; ++i)
        for (int j = 0; j < nx; ++j) {
            // Left and bottom edges belong to the cell, right and top edges do not, so a well on a
            // shared edge is counted in one cell only.
            const double left = g.CellLeft(j), right = g.CellRight(j), bottom = g.CellBottom(i), top = g.CellTop(i);
            // The region is tested at the middle of the cell, not at the well, so a cell is taken
            // or left as a whole.
            if (ARegion && !ARegion->PointWithin(g.CellMidX(j), g.CellMidY(i)))
                continue;
            for (int w = 0; w < nw; ++w) {
                const TekKvWell *well = AWells->Well(w);
                const double e = well->Easting(), n = well->Northing();
                if (!(left <= e && e < right && bottom <= n && n < top))
                    continue;
                for (int z = 0; z < nz; ++z) {
                    if (g.NodeIsBlank(j, i, z))
                        continue;
                    const double v = g.GetValue(j, i, z);
                    const double ceil = g.CellCeil(z), floor = g.CellFloor(z);
                    // With lo 0 and size 10, the value 37.5 falls in bin 3.
                    const int b = int(std::trunc((v - lo) / ABinCount));
                    for (size_t c = FTransferFunctions.size(); c-- > 0;) {
                        if (b < 0 || b >= nb) {
                            AskUser("Index error: " + QString::number(b), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                            continue;
                        }
                        // Adds the length of this category's layers between the cell's floor and
                        // ceiling. Raw lengths go to the original functions only; the others get
                        // their values from the normalization.
                        const double length = well->GetLayersOverlapLength(ceil, floor, codes[c]);
                        FOrigTransferFunctions[c]->Values[size_t(b)] += length;
                        // A flag rather than a count: a well that meets the bin in several cells
                        // is still marked once.
                        if (length > 0)
                            FTransferFunctions[c]->WellCountMatrix[size_t(b)][size_t(w)] = 1;
                    }
                }
            }
        }
    // Needs the complete lengths of all cells, and must finish before the listeners receive the
    // functions.
    NormalizeTransferFunctions(g.NodeSpacingZ());
    const auto copy = FTransferFunctionsCompleteListeners;
    for (const auto &[key, callback] : copy)
        if (callback)
            callback(FTransferFunctions, FOrigTransferFunctions);
}

void TTRANSBORHOLEModel::NormalizeTransferFunctions(double ADz)
{
    if (FTransferFunctions.empty())
        return;
    const size_t nb = FTransferFunctions[0]->Values.size();
    for (size_t b = 0; b < nb; ++b) {
        // The sum is taken before the loop below rescales the original values. Lengths 3 and 1
        // with a node spacing of 0.5 give fractions 0.75 and 0.25, while the originals become 6
        // and 2, lengths in units of cells.
        double sum = 0;
        for (const auto &h : FOrigTransferFunctions)
            sum += h->Values[b];
        for (size_t t = FTransferFunctions.size(); t-- > 0;) {
            // A bin with practically no layer length would divide by about zero. It repeats the
            // fraction of the bin below, which is final because bins are visited upwards; the
            // first bin has none below and takes 0.5.
            if (sum > 0.001)
                FTransferFunctions[t]->Values[b] = FOrigTransferFunctions[t]->Values[b] / sum;
            else if (b == 0)
                FTransferFunctions[t]->Values[b] = 0.5;
            else
                FTransferFunctions[t]->Values[b] = FTransferFunctions[t]->Values[b - 1];
            if (ADz > 0)
                FOrigTransferFunctions[t]->Values[b] /= ADz;
        }
    }
}

void TTRANSBORHOLEModel::ExecuteCalculation(const QString &AFolder, const QString &APrefix, const QString &AGroup,
                                            int ABinCount)
{
    if (!FGrid3D || !FGrid3D->Grid() || FTransferFunctions.empty())
        throw kv::EKvError("Compute the transfer functions first.");
    if (ABinCount < 1)
        throw kv::EKvError("The bin size must be at least 1.");
    TGrid &src = *FGrid3D->Grid();
    const int nx = src.NumNodesX(), ny = src.NumNodesY(), nz = src.NumNodesZ();
    const double lo = std::trunc(src.MinValue());
    // All grids are computed before the first is saved. Each has the source's limits and node
    // counts, so node indices match.
    std::vector<std::unique_ptr<TGrid>> results;
    for (size_t t = 0; t < FTransferFunctions.size(); ++t) {
        auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        g->InitGrid(src.MinX(), src.MinY(), src.MinZ(), src.MaxX(), src.MaxY(), src.MaxZ(), nx, ny, nz, true,
                    TGridValueType::gvtDouble);
        results.push_back(std::move(g));
    }
    for (int i = 0; i < nz; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nx; ++k) {
                // A node without a source value has no bin and is blank in every result.
                if (src.NodeIsBlank(k, j, i)) {
                    for (auto &r : results)
                        r->SetValueBlank(k, j, i);
                    continue;
                }
                // The value is cut to a whole number before the integer division: 37.5 with lo 0
                // and size 10 gives 37 / 10 = 3.
                const long long b = ((long long)std::trunc(src.GetValue(k, j, i)) - (long long)lo) / ABinCount;
                for (size_t t = 0; t < results.size(); ++t) {
                    const std::vector<double> &v = FTransferFunctions[t]->Values;
                    // A smaller bin size than the histogram's can pass the last bin: blank there.
                    if (b < 0 || b >= (long long)v.size())
                        results[t]->SetValueBlank(k, j, i);
                    else
                        results[t]->SetValue(k, j, i, v[size_t(b)]);
                }
            }
    // The results are fractions, so one fixed scale from 0 to 1 makes the colours comparable
    // between categories.
    TqmColorScale scale;
    scale.ColorNodes().AddNew(0, clBlue);
    scale.ColorNodes().AddNew(1, clRed);
    scale.FitToMinMax(0, 1);
    for (size_t t = 0; t < results.size(); ++t) {
        const QString &cat = FTransferFunctions[t]->Name;
        const QString name = APrefix + "_" + cat;
        const QString file = QDir(AFolder).filePath(name + ".grd3");
        const QString meta = "Generated from Kv3D using softdata generation with category " + cat
                             + "\r\n Bin Size: " + QString::number(ABinCount);
        // The file must be written first, because the scene object is created from it.
        results[t]->SaveGRD3Binary(file);
        Add3DGridFromFile(file, name, AFolder, AGroup, meta, nullptr, &scale, true);
    }
    // Frees the computed grids before the listeners run; the scene objects were made from the
    // files.
    results.clear();
    const auto copy = FCalcCompleteListeners;
    for (const auto &[key, callback] : copy)
        if (callback)
            callback(false);
}
