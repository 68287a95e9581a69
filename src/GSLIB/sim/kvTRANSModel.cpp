/*
 * Turns one 3D grid into a probability grid per category, dividing each category's normal or
 * log-normal density by the sum of the densities at the node. The grid has to be assigned before
 * the categories, because assigning a different one clears them; the destination must be set
 * before the calculation runs. The unit histogram is computed on request and kept until another
 * grid comes. Changes to grid, categories or histogram go to one set of keyed listeners, the end
 * of a calculation to another. The grid and the regions are plain pointers that the model does not
 * delete.
 */
#include "kvTRANSModel.h"

#include "kvColor.h"
#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvGrid3D.h"
#include "kvSimHelpers.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmMath.h"

#include <QDir>

#include <cmath>

namespace {

// 2.5 as "2.5000000E+0000" (eight significant digits, four exponent digits).
QString TransScientific(double AValue)
{
    // 0.00123 first becomes "1.2300000E-03"; the pieces around the E are then rebuilt with a
    // four-digit exponent into "1.2300000E-0003".
    QString s = QString::number(AValue, 'E', 7);
    const int e = s.indexOf('E');
    // Infinity and NaN have no exponent part and are returned as they are.
    if (e < 0)
        return s;
    const QString sign = s.mid(e + 1, 1);
    const int exponent = s.mid(e + 2).toInt();
    QString mantissa = s.left(e);
    // The second character of a formatted 0.5 is the decimal separator in use, so the mantissa
    // follows the same number format.
    const QString sep = FloatToStrFixed(0.5, 1).mid(1, 1);
    mantissa.replace('.', sep);
    return mantissa + "E" + sign + QString("%1").arg(exponent, 4, 10, QChar('0'));
}

} // namespace

std::vector<double> ComputeUnitHistogram(const TGrid &AGrid)
{
    TGrid &g = const_cast<TGrid &>(AGrid);
    // A minimum of 1.7 and a maximum of 4.6 give lo 1 and hi 5, hence five bins; a value of 3.8
    // goes to bin 2, which covers 3 up to 4.
    const double lo = std::trunc(g.MinValue());
    const double hi = RoundHalfEven(g.MaxValue());
    std::vector<double> bins;
    // Written as a negation so that NaN limits also end here, before a vector size is computed
    // from them.
    if (!(hi >= lo))
        return bins;
    bins.assign(size_t(hi - lo) + 1, 0.0);
    double counted = 0;
    const int nx = g.NumNodesX(), ny = g.NumNodesY(), nz = g.NumNodesZ();
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                if (g.NodeIsBlank(x, y, z))
                    continue;
                const double v = g.GetValue(x, y, z);
                // This range test keeps the bin index valid, and values outside it do not enter
                // the divisor either.
                if (v >= lo && v <= hi) {
                    bins[size_t(std::trunc(v) - lo)] += 1;
                    counted += 1;
                }
            }
    // With no counted node the bins stay zero instead of becoming 0/0.
    if (counted > 0)
        for (double &b : bins)
            b /= counted;
    return bins;
}

void TSGTRANSModel::AddDataChangeListener(const QString &AKey, TOnDataChange ACallBack)
{
    // emplace alone would silently keep the old callback for a key already present.
    if (FDataChangeListeners.count(AKey))
        throw kv::EKvError(QString("Duplicate listener key \"%1\"").arg(AKey));
    FDataChangeListeners.emplace(AKey, std::move(ACallBack));
}

void TSGTRANSModel::RemoveDataChangeListener(const QString &AKey)
{
    FDataChangeListeners.erase(AKey);
}

void TSGTRANSModel::AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack)
{
    if (FCalcCompleteListeners.count(AKey))
        throw kv::EKvError(QString("Duplicate listener key \"%1\"").arg(AKey));
    FCalcCompleteListeners.emplace(AKey, std::move(ACallBack));
}

void TSGTRANSModel::RemoveCalculationCompleteListener(const QString &AKey)
{
    FCalcCompleteListeners.erase(AKey);
}

void TSGTRANSModel::NotifyDataChange()
{
    // Iterating over a copy lets a callback add or remove listeners without invalidating the loop;
    // one removed meanwhile is still called in this round.
    const auto copy = FDataChangeListeners;
    for (const auto &[key, callback] : copy)
        if (callback)
            callback(FHistogram, FHistogramComputed, FCategories, FGrid3D);
}

void TSGTRANSModel::AsignGrid3D(TekKvGrid3D *AGrid3D)
{
    if (AGrid3D == FGrid3D)
        return;
    // Only the flag is reset: FHistogram keeps the old grid's numbers, so listeners must check the
    // flag before using them.
    FHistogramComputed = false;
    FGrid3D = AGrid3D;
    FCategories.clear();
    NotifyDataChange();
}

void TSGTRANSModel::AddCategorie(std::unique_ptr<TKvTRANSCategorie> ACategorie)
{
    FCategories.push_back(std::move(ACategorie));
    NotifyDataChange();
}

void TSGTRANSModel::RemoveCategorie(const TKvTRANSCategorie *ACategorie)
{
    for (auto it = FCategories.begin(); it != FCategories.end(); ++it)
        if (it->get() == ACategorie) {
            // Erasing destroys the category, so the caller's pointer is dangling from here on.
            FCategories.erase(it);
            break;
        }
    NotifyDataChange();
}

void TSGTRANSModel::AssignDestintation(const QString &AFolder, const QString &APrefix, const QString &AGroup)
{
    FOutputFolder = AFolder;
    FPrefix = APrefix;
    FGroup = AGroup;
}

void TSGTRANSModel::ComputeHistogram()
{
    // Repeated calls cost nothing and notify nobody; values edited inside the same grid are
    // therefore not picked up.
    if (FHistogramComputed)
        return;
    if (!FGrid3D || !FGrid3D->Grid())
        throw kv::EKvError("Choose a 3D grid first.");
    FHistogram = ComputeUnitHistogram(*FGrid3D->Grid());
    FHistogramComputed = true;
    NotifyDataChange();
}

void TSGTRANSModel::ExecuteCalculation()
{
    if (!FGrid3D || !FGrid3D->Grid())
        throw kv::EKvError("Choose a 3D grid first.");
    if (FCategories.empty())
        throw kv::EKvError("Please add at least one transfer function.");
    // The negated test also rejects a NaN deviation. All checks come before the result grids are
    // allocated and any file is written.
    for (const auto &c : FCategories)
        if (!(c->STD > 0))
            throw kv::EKvError("Standard deviation must be positive");
    TGrid &src = *FGrid3D->Grid();
    const int nx = src.NumNodesX(), ny = src.NumNodesY(), nz = src.NumNodesZ();
    const size_t nc = FCategories.size();
    std::vector<std::unique_ptr<TGrid>> results;
    for (size_t c = 0; c < nc; ++c) {
        auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        g->InitGrid(src.MinX(), src.MinY(), src.MinZ(), src.MaxX(), src.MaxY(), src.MaxZ(), nx, ny, nz, true,
                    TGridValueType::gvtDouble);
        results.push_back(std::move(g));
    }
    std::vector<double> d(nc);
    for (int i = 0; i < nz; ++i)
        for (int j = 0; j < ny; ++j)
            for (int k = 0; k < nx; ++k) {
                // Every result starts blank at this node, so each early continue below leaves it
                // blank in all categories alike.
                for (auto &r : results)
                    r->SetValueBlank(k, j, i);
                const double e = src.MinX() + k * src.NodeSpacingX();
                const double n = src.MinY() + j * src.NodeSpacingY();
                const double z = src.MinZ() + i * src.NodeSpacingZ();
                if (!PointWithinLimits(e, n, z, FRegionInside, FRegionOutside, nullptr, nullptr))
                    continue;
                if (src.NodeIsBlank(k, j, i))
                    continue;
                const double v = src.GetValue(k, j, i);
                double sum = 0;
                // Densities of 0.3 and 0.1 add up to 0.4 and are stored as 0.75 and 0.25, so the
                // probabilities at a filled node sum to 1.
                for (size_t c = 0; c < nc; ++c) {
                    const TKvTRANSCategorie &cat = *FCategories[c];
                    d[c] = cat.Log ? LogNormalDensity(v, cat.Mean, cat.STD) : NormalDensity(v, cat.Mean, cat.STD);
                    sum += d[c];
                }
                if (sum > 0) // densities are never negative; none at all leaves the node blank
                    for (size_t c = 0; c < nc; ++c)
                        results[c]->SetValue(k, j, i, d[c] / sum);
            }
    TqmColorScale scale;
    scale.ColorNodes().AddNew(0, clBlue);
    scale.ColorNodes().AddNew(1, clRed);
    scale.FitToMinMax(0, 1);
    QString meta = "Generated in Kv3D using manual transfer function\r\n";
    for (const auto &c : FCategories)
        meta += c->Name + " Mean: " + TransScientific(c->Mean) + " STD: " + TransScientific(c->STD) + "\r\n";
    for (size_t c = 0; c < nc; ++c) {
        const QString name = FPrefix + "_" + FCategories[c]->Name;
        const QString file = QDir(FOutputFolder).filePath(name + ".grd3");
        results[c]->SaveGRD3Binary(file);
        Add3DGridFromFile(file, name, FOutputFolder, FGroup, meta, nullptr, &scale, true);
    }
    // The result grids are freed before the listeners run, since the files now hold the data.
    results.clear();
    const auto copy = FCalcCompleteListeners;
    for (const auto &[key, callback] : copy)
        if (callback)
            callback(false);
}
