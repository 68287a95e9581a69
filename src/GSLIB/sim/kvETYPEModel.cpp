/*
 * Reads the same node from each input grid, turns these values into statistics and writes each
 * requested statistic as a new grid in the scene. ExecuteCalculation checks that the grids match,
 * prepares one slot per statistic, has ComputeETypeNode do the arithmetic node by node and saves
 * the slots that were asked for. Slots are found by position, so the order in which they are added
 * and the indices used in the node loop must change together. Once the results are saved, inputs
 * that were off at the start are switched off and unloaded again, and then the listeners are
 * called.
 */
#include "kvETYPEModel.h"

#include "kvColor.h"
#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvGrid3D.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvSimHelpers.h"
#include "kvUserQuestion.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmSymbols.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <memory>

// Needs at least one value, as it divides by n and reads the first element. Variance and skewness
// are population figures, divided by n and not by n - 1. For 1, 2, 2, 5 the mean is 2.5, the
// variance 9 / 4 = 2.25, the STD 1.5 and the skewness about 0.89.
void ComputeETypeNode(std::vector<double> &AValues, const TETypeOptions &AOptions, TETypeNodeStats &AStats)
{
    const size_t n = AValues.size();
    double sum = 0;
    for (double v : AValues)
        sum += v;
    const double mean = sum / double(n);
    double m2 = 0;
    for (double v : AValues)
        m2 += (v - mean) * (v - mean);
    const double variance = m2 / double(n);
    const double s = std::sqrt(variance);
    double skew = 0;
    // With equal values s is 0 and the division would give NaN, so the skewness is reported as 0.
    if (s > 0)
        for (double v : AValues) {
            const double d = (v - mean) / s;
            skew += d * d * d;
        }
    AStats.Mean = mean;
    AStats.Variance = variance;
    AStats.STD = s;
    AStats.Skewness = s > 0 ? skew / double(n) : 0;
    int above = 0, below = 0, between = 0;
    for (double v : AValues) {
        // The comparisons are strict: a value equal to a threshold is neither above nor below it,
        // and both ends of the between range are excluded.
        above += v > AOptions.Above;
        below += v < AOptions.Below;
        between += AOptions.BetweenLow < v && v < AOptions.BetweenHigh;
    }
    // Three hits among four values are stored as 0.75 when normalized and as 3 when not.
    AStats.Above = AOptions.NormalizeAbove ? double(above) / double(n) : above;
    AStats.Below = AOptions.NormalizeBelow ? double(below) / double(n) : below;
    AStats.Between = AOptions.NormalizeBetween ? double(between) / double(n) : between;
    // Both steps below need sorted values: the mode looks for runs of equal neighbours and the
    // percentile picks by rank.
    std::sort(AValues.begin(), AValues.end());
    // Mode: the first value whose run is longer than every earlier run.
    double mode = AValues[0];
    size_t best = 0;
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && AValues[j] == AValues[i])
            ++j;
        // The strict comparison gives a tie to the smallest value: 1, 1, 2, 2 yields 1. When no
        // value repeats, the mode is the minimum.
        if (j - i > best) {
            best = j - i;
            mode = AValues[i];
        }
        i = j;
    }
    AStats.Mode = mode;
    // Percentile is a fraction from 0 to 1, spread over the ranks 0 to n - 1 with linear
    // interpolation. For 10, 20, 30, 40 and 0.5, pos is 1.5, i is 1 and f is 0.5, which gives 25.
    // At 1 there is no upper neighbour and the last value is taken. The fraction must not be
    // negative, because pos is converted to an unsigned index.
    const double pos = AOptions.Percentile * double(n - 1);
    const size_t i = size_t(pos);
    const double f = pos - double(i);
    AStats.Percentile = i + 1 < n ? AValues[i] * (1 - f) + AValues[i + 1] * f : AValues[std::min(i, n - 1)];
}

void TETYPEModel::AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack)
{
    if (FCalcCompleteListeners.count(AKey))
        throw kv::EKvError(QString("Duplicate listener key \"%1\"").arg(AKey));
    FCalcCompleteListeners.emplace(AKey, std::move(ACallBack));
}

void TETYPEModel::RemoveCalculationCompleteListener(const QString &AKey)
{
    FCalcCompleteListeners.erase(AKey);
}

void TETYPEModel::Status(const QString &AText)
{
    if (FOnSTDTextChanged)
        FOnSTDTextChanged(AText);
}

namespace {

// One output grid with its naming and colouring. It can only be moved, as it owns Grid through a
// unique_ptr.
struct TETypeResult
{
    QString Suffix, Header;
    bool Wanted = false;
    bool UnitRange = false; // colour scale 0..1, else min..max
    bool Symbols = false;   // the reference's symbols, no colour scale
    std::unique_ptr<TGrid> Grid;
};

// With 15 significant digits a threshold of 0.1 reads "0.1" in the header and not
// 0.10000000000000001.
QString ETypeNumber(double AValue)
{
    return QString::number(AValue, 'g', 15);
}

} // namespace

bool TETYPEModel::ExecuteCalculation(const TETypeOptions &AOptions, const std::vector<TekKvGrid3D *> &AGrids,
                                     const QString &AFolder, const QString &APrefix, const QString &AGroup)
{
    Status("Refreshing grids ...");
    std::vector<bool> wasEnabled;
    for (TekKvGrid3D *g : AGrids) {
        // The state is recorded before the grid is switched on and in the order of AGrids, because
        // the restoring loop at the end looks it up by index.
        wasEnabled.push_back(g->Enabled());
        g->SetEnabled(true);
        g->SetNodePointsVisible(false);
        g->RefreshData();
    }
    const size_t n = AGrids.size();
    if (n < 2) {
        AskUser("E-Type requires at least two grids with the same dimensions.", TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return false;
    }
    TekKvGrid3D *refObject = AGrids[0];
    const TGrid *ref = refObject->Grid();
    for (TekKvGrid3D *g : AGrids) {
        const TGrid *o = g->Grid();
        // The null tests come first and guard the calls after them. Spacings are compared exactly.
        // Origins are not compared: nodes are matched by index, and the results take the position
        // of the first grid.
        if (!ref || !o || o->NumNodesX() != ref->NumNodesX() || o->NumNodesY() != ref->NumNodesY()
            || o->NumNodesZ() != ref->NumNodesZ() || o->NodeSpacingX() != ref->NodeSpacingX()
            || o->NodeSpacingY() != ref->NodeSpacingY() || o->NodeSpacingZ() != ref->NodeSpacingZ()) {
            AskUser("All the grids should have the same size. Please reselect your grids.", TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            return false;
        }
    }
    const int nx = ref->NumNodesX(), ny = ref->NumNodesY(), nz = ref->NumNodesZ();
    // Each result has the reference's extent and node counts, so x, y, z address the same node in
    // inputs and outputs.
    auto newGrid = [&](TGridValueType AType) {
        auto g = std::make_unique<TGrid>(AType);
        g->InitGrid(ref->MinX(), ref->MinY(), ref->MinZ(), ref->MaxX(), ref->MaxY(), ref->MaxZ(), nx, ny, nz, true,
                    AType);
        return g;
    };
    // In the order the results are written.
    std::vector<TETypeResult> results;
    // A slot and its grid are made even when the statistic is not wanted. This keeps the positions
    // fixed for the node loop; unwanted slots are skipped only when saving.
    auto add = [&](const QString &ASuffix, const QString &AHeader, bool AWanted, bool AUnit, TGridValueType AType,
                   bool ASymbols) {
        TETypeResult r;
        r.Suffix = ASuffix;
        r.Header = AHeader;
        r.Wanted = AWanted;
        r.UnitRange = AUnit;
        r.Symbols = ASymbols;
        r.Grid = newGrid(AType);
        results.push_back(std::move(r));
    };
    const TGridValueType dbl = TGridValueType::gvtDouble, word = TGridValueType::gvtWord;
    add("_Mean", "Mean of ", AOptions.GetMean, true, dbl, false);
    add("_STD", "STD of ", AOptions.GetSTD, false, dbl, false);
    add("_Variance", "Variance of ", AOptions.GetVariance, false, dbl, false);
    add("_Skewness", "Skewness of ", AOptions.GetSkewness, false, dbl, false);
    add("_Mode", "Mode of ", AOptions.GetMode, false, word, true);
    // Without symbols in use the count is 0 and no probability slot is added.
    const TqmSymbols *used = refObject->SymbolsUsed();
    const int symbols = used ? used->Count() : 0;
    const size_t firstProbability = results.size();
    for (int s = 0; s < symbols; ++s)
        add("_Probability_" + used->Items(s)->Code(), "Probability " + used->Items(s)->Code() + " of ",
            AOptions.GetProbability, true, dbl, false);
    add("_Above", "Above " + ETypeNumber(AOptions.Above) + " of ", AOptions.GetAbove, false, dbl, false);
    add("_Below", "Below " + ETypeNumber(AOptions.Below) + " of ", AOptions.GetBelow, false, dbl, false);
    add("_Between", "Between " + ETypeNumber(AOptions.BetweenLow) + " - " + ETypeNumber(AOptions.BetweenHigh) + " of ",
        AOptions.GetBetween, false, dbl, false);
    add("_Percentile", "Percentile of ", AOptions.GetPercentile, false, word, true);
    // These positions follow the add calls above: mean to mode are 0 to 4, the probabilities start
    // at 5 and the last four come after them. With 3 symbols iAbove is 8, and below, between and
    // percentile are 9, 10 and 11.
    const size_t iMode = 4, iAbove = firstProbability + size_t(symbols);

    Status("Computing E-Types ... (may take some time)");
    std::vector<const TGrid *> grids;
    for (TekKvGrid3D *g : AGrids)
        grids.push_back(g->Grid());
    std::vector<int> symbolValues;
    for (int s = 0; s < symbols; ++s)
        symbolValues.push_back(used->Items(s)->Value());
    std::vector<double> values(n), sorted(n);
    TETypeNodeStats st;
    // Starting with a double keeps the product from overflowing int on large grids.
    const double total = double(nx) * ny * nz;
    long long c = 0;
    int lastP = -1;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                ++c;
                const int p = int(std::lround(double(c) * 100 / total));
                // lastP stops nodes that round to the same percentage from repeating the message.
                // On tiny grids tens can be missed: three nodes give 33, 67 and 100, so only 100
                // is shown.
                if (p != lastP && p % 10 == 0)
                    Status(QString::number(p) + "%");
                lastP = p;
                // The reference alone decides which nodes are blank, so all results share its
                // outline.
                if (ref->NodeIsBlank(x, y, z)) {
                    for (TETypeResult &r : results)
                        r.Grid->SetValueBlank(x, y, z);
                    continue;
                }
                for (size_t k = 0; k < n; ++k)
                    values[k] = grids[k]->GetValue(x, y, z);
                for (int s = 0; s < symbols; ++s) {
                    int count = 0;
                    // Symbol values are integers, which a double holds exactly, so == is a sound
                    // test. Three matches in ten grids store 0.3.
                    for (double v : values)
                        count += v == double(symbolValues[size_t(s)]);
                    results[firstProbability + size_t(s)].Grid->SetValue(x, y, z, double(count) / double(n));
                }
                // The statistics sort their input, so they work on a copy and values stays in grid
                // order.
                sorted = values;
                ComputeETypeNode(sorted, AOptions, st);
                results[0].Grid->SetValue(x, y, z, st.Mean);
                results[1].Grid->SetValue(x, y, z, st.STD);
                results[2].Grid->SetValue(x, y, z, st.Variance);
                results[3].Grid->SetValue(x, y, z, st.Skewness);
                results[iMode].Grid->SetValue(x, y, z, st.Mode);
                results[iAbove].Grid->SetValue(x, y, z, st.Above);
                results[iAbove + 1].Grid->SetValue(x, y, z, st.Below);
                results[iAbove + 2].Grid->SetValue(x, y, z, st.Between);
                results[iAbove + 3].Grid->SetValue(x, y, z, st.Percentile);
            }

    Status("Writing E-Types to files ...");
    QString names;
    for (TekKvGrid3D *g : AGrids)
        names += g->DisplayName() + "\r\n";
    // One scale serves all results, so it has to be fitted again for each grid before its address
    // is passed on.
    TqmColorScale scale;
    scale.ColorNodes().AddNew(0, clBlue);
    scale.ColorNodes().AddNew(1, clRed);
    for (TETypeResult &r : results) {
        if (!r.Wanted)
            continue;
        // The minimum and maximum are read just below, so the value properties are updated once
        // all nodes are set.
        r.Grid->UpdateValueProperties();
        if (r.UnitRange)
            scale.FitToMinMax(0, 1);
        else
            scale.FitToMinMax(r.Grid->MinValue(), r.Grid->MaxValue());
        const QString name = APrefix + r.Suffix;
        const QString file = QDir(AFolder).filePath(name + ".grd3");
        r.Grid->SaveGRD3Binary(file);
        Add3DGridFromFile(file, name, AFolder, AGroup, r.Header + "\r\n" + names,
                          r.Symbols ? refObject->Symbols() : nullptr, r.Symbols ? nullptr : &scale, true);
    }
    TekKalvoraManager *m = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr;
    // Has to wait until the node loop is over, since grids points at the data that is unloaded
    // here. Inputs that were on at the start stay loaded.
    for (size_t k = 0; k < n; ++k)
        if (!wasEnabled[k]) {
            AGrids[k]->SetEnabled(false);
            if (AGrids[k]->Grid())
                AGrids[k]->Grid()->UnloadData();
            if (m)
                m->ObjectChanged(AGrids[k]);
        }
    if (m)
        m->RefreshTree();
    // The results are on disk by now, so their memory is released before the listeners run.
    results.clear();
    // Walking a copy lets a listener remove its own key while it is being called.
    const auto copy = FCalcCompleteListeners;
    for (const auto &[key, callback] : copy)
        if (callback)
            callback(false);
    return true;
}
