/*
 * Samples several 3D grids at the nodes of one output grid and combines them by the chosen overlap
 * rule. ExecuteCalculation loads inputs that have no values, leaves the arithmetic to MergedGrid
 * and writes either one merged grid or, for the normalizing rule, one grid per input. MergedGrid
 * combines the values in a first pass; the normalizing rule adds a second pass that relates each
 * input to the sums of the first. Both passes call TMergeInput::ValueAt at the same positions, so
 * coverage is judged alike in both.
 */
#include "kvGRIDMERGINGModel.h"

#include "kvColor.h"
#include "kvErrors.h"
#include "kvGrid3D.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvSimHelpers.h"
#include "qmColorScale.h"
#include "qmGrid.h"

#include <QDir>

#include <cmath>

namespace {

// One input grid with its limits, ready for the node loop.
struct TMergeInput
{
    // The pointers are borrowed and have to stay valid for the whole merge. A null limit stands
    // for an input that has no such limit listed.
    const TGrid *Grid = nullptr;
    const TekKvFenceRegion *Inside = nullptr, *Outside = nullptr;
    const TekKvSurface *Above = nullptr, *Below = nullptr;
    // Position of the last node on each axis, which MergedGrid works out from origin, spacing and
    // count.
    double MaxX = 0, MaxY = 0, MaxZ = 0;

    // The input value at the output position; false when the grid does not
    // cover it (outside its nodes or its limits) or is blank there.
    bool ValueAt(double X, double Y, double Z, bool &ACovers, double &AValue) const
    {
        const TGrid &g = *Grid;
        // Both ends are included, so a position exactly on the first or last node is covered.
        ACovers = g.MinX() <= X && X <= MaxX && g.MinY() <= Y && Y <= MaxY && g.MinZ() <= Z && Z <= MaxZ
                  && PointWithinLimits(X, Y, Z, Inside, Outside, Above, Below);
        if (!ACovers)
            return false;
        const auto index = [](double APos, double AMin, double ASpacing, int ACount) {
            // Takes the node at or below the position, without interpolation: from origin 0 with
            // spacing 10, position 27 gives index 2. The clamp keeps the index within the grid,
            // and a spacing of 0 leads to index 0 instead of a division by zero.
            const int i = ASpacing > 0 ? int(std::trunc((APos - AMin) / ASpacing)) : 0;
            return std::min(std::max(i, 0), ACount - 1);
        };
        const int ix = index(X, g.MinX(), g.NodeSpacingX(), g.NumNodesX());
        const int iy = index(Y, g.MinY(), g.NodeSpacingY(), g.NumNodesY());
        const int iz = index(Z, g.MinZ(), g.NodeSpacingZ(), g.NumNodesZ());
        AValue = g.GetValue(ix, iy, iz);
        // A blank node returns false while ACovers stays true. The first pass skips it, but the
        // normalizing pass still sees it as covered.
        return !g.IsBlankValue(AValue);
    }
};

// The limit lists may be shorter than the list of grids, or empty; an input past the end of a list
// simply has no limit of that kind.
template <class T> T *MergeAt(const std::vector<T *> &AList, std::size_t AIndex)
{
    return AIndex < AList.size() ? AList[AIndex] : nullptr;
}

// The world minimum is the position of the first node, so the far end lies size - 1 cells away: 5
// nodes with cell size 10 from 100 end at 140.
void MergeInitGrid(TGrid &AGrid, const TGridMergeParameters &P, TGridValueType AType)
{
    AGrid.InitGrid(
        P.GridWorldMinX, P.GridWorldMinY, P.GridWorldMinZ, P.GridWorldMinX + (P.GridSizeX - 1) * P.GridCellSizeX,
        P.GridWorldMinY + (P.GridSizeY - 1) * P.GridCellSizeY, P.GridWorldMinZ + (P.GridSizeZ - 1) * P.GridCellSizeZ,
        P.GridSizeX, P.GridSizeY, P.GridSizeZ, true, AType);
    // Starting blank is what leaves a node blank when no input has a value there.
    AGrid.FillBlanks();
}

} // namespace

void TGRIDMERGINGModel::AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack)
{
    if (FCalcCompleteListeners.count(AKey))
        throw kv::EKvError(QString("Duplicate listener key \"%1\"").arg(AKey));
    FCalcCompleteListeners.emplace(AKey, std::move(ACallBack));
}

void TGRIDMERGINGModel::RemoveCalculationCompleteListener(const QString &AKey)
{
    FCalcCompleteListeners.erase(AKey);
}

// Works on the grids alone and writes no files. For gmrNormalize the returned grid holds the plain
// sums, and ANormalized, if given, receives one grid per input. AProgress is called only during
// that second pass and may be empty.
TGrid TGRIDMERGINGModel::MergedGrid(const std::vector<const TGrid *> &AGrids, const TGridMergeParameters &P,
                                    std::vector<TGrid> *ANormalized, const TStringCallBack &AProgress)
{
    if (AGrids.empty())
        throw kv::EKvError("Select at least one grid to merge.");
    if (P.GridSizeX < 1 || P.GridSizeY < 1 || P.GridSizeZ < 1)
        throw kv::EKvError("The output grid needs at least one node per axis.");
    std::vector<TMergeInput> inputs;
    for (std::size_t i = 0; i < AGrids.size(); ++i) {
        const TGrid *g = AGrids[i];
        // Null entries passed on by ExecuteCalculation end up here, reported by their position
        // counted from 1.
        if (!g || !g->HasValues())
            throw kv::EKvError(QString("The grid number %1 to merge has no values.").arg(i + 1));
        TMergeInput in;
        in.Grid = g;
        in.Inside = MergeAt(P.RegionsInside, i);
        in.Outside = MergeAt(P.RegionsOutside, i);
        in.Above = MergeAt(P.SurfacesAbove, i);
        in.Below = MergeAt(P.SurfacesBelow, i);
        in.MaxX = g->MinX() + (g->NumNodesX() - 1) * g->NodeSpacingX();
        in.MaxY = g->MinY() + (g->NumNodesY() - 1) * g->NodeSpacingY();
        in.MaxZ = g->MinZ() + (g->NumNodesZ() - 1) * g->NodeSpacingZ();
        inputs.push_back(in);
    }
    // The first input sets the value type of the merged and of the normalized grids, so the order
    // of inputs matters even for a sum.
    const TGridValueType type = inputs.front().Grid->GridValueType();
    TGrid out(type);
    MergeInitGrid(out, P, type);
    const int rule = P.OverlapsedRule;
    for (int z = 0; z < P.GridSizeZ; ++z) {
        // Computed from the index instead of by repeated addition, so rounding errors do not build
        // up and the second pass gets exactly the same coordinates.
        const double Z = P.GridWorldMinZ + z * P.GridCellSizeZ;
        for (int y = 0; y < P.GridSizeY; ++y) {
            const double Y = P.GridWorldMinY + y * P.GridCellSizeY;
            for (int x = 0; x < P.GridSizeX; ++x) {
                const double X = P.GridWorldMinX + x * P.GridCellSizeX;
                double sum = 0, product = 1;
                int count = 0;
                bool stored = false;
                for (const TMergeInput &in : inputs) {
                    bool covers = false;
                    double v = 0;
                    if (!in.ValueAt(X, Y, Z, covers, v))
                        continue;
                    sum += v;
                    product *= v;
                    ++count;
                    // The inputs are visited in list order, so the earliest one with a value wins.
                    // Where it is blank or does not reach, the next one fills the node.
                    if (rule == gmrPriority) {
                        out.SetValue(x, y, z, v);
                        stored = true;
                        break;
                    }
                }
                // Leaves uncovered nodes blank and also keeps the mean from dividing by zero.
                if (stored || count == 0)
                    continue;
                // Overlapping values 2 and 4 give 6 as sum, 3 as mean and 8 as product. With a
                // single input at the node, each of these rules returns its value unchanged.
                if (rule == gmrSum || rule == gmrNormalize)
                    out.SetValue(x, y, z, sum);
                else if (rule == gmrMean)
                    out.SetValue(x, y, z, sum / count);
                else if (rule == gmrMultiply)
                    out.SetValue(x, y, z, product);
            }
        }
    }
    if (rule != gmrNormalize || !ANormalized)
        return out;
    ANormalized->clear();
    // The grids are made in input order, and ExecuteCalculation relies on that index to pair each
    // with its name.
    for (std::size_t g = 0; g < inputs.size(); ++g) {
        ANormalized->emplace_back(type);
        MergeInitGrid(ANormalized->back(), P, type);
    }
    // The product is formed in double because nodes times inputs can exceed the int range.
    const double total = double(out.NumNodes()) * double(inputs.size());
    const double share = 1.0 / double(inputs.size());
    double step = 0;
    int last = -1;
    for (int z = 0; z < P.GridSizeZ; ++z) {
        const double Z = P.GridWorldMinZ + z * P.GridCellSizeZ;
        for (int y = 0; y < P.GridSizeY; ++y) {
            const double Y = P.GridWorldMinY + y * P.GridCellSizeY;
            for (int x = 0; x < P.GridSizeX; ++x) {
                const double X = P.GridWorldMinX + x * P.GridCellSizeX;
                const double S = out.GetValue(x, y, z);
                for (std::size_t g = 0; g < inputs.size(); ++g) {
                    TGrid &n = (*ANormalized)[g];
                    step += 1;
                    const int p = int(std::nearbyint(step / total * 100));
                    // Reports each multiple of 5 once: last changes only when a message is sent,
                    // so further steps that round to the same percentage stay silent.
                    if (p % 5 == 0 && p != last) {
                        if (AProgress)
                            AProgress(QString::number(p) + "%");
                        last = p;
                    }
                    bool covers = false;
                    double v = 0;
                    const bool has = inputs[g].ValueAt(X, Y, Z, covers, v);
                    if (!covers)
                        continue;
                    // A sum below 0.001 is not used as a divisor; each covering input then gets an
                    // equal share, 0.25 with four inputs in the list. Otherwise the share is the
                    // value over the sum: 2 and 6 become 0.25 and 0.75, which add up to 1.
                    if (S < 0.001)
                        n.SetValue(x, y, z, share);
                    else if (has && !out.IsBlankValue(S))
                        n.SetValue(x, y, z, v / S);
                }
            }
        }
    }
    return out;
}

void TGRIDMERGINGModel::ExecuteCalculation(const TGridMergeParameters &P)
{
    // Fixed from 0 to 1 and used only for the normalized grids; a merged grid takes the first
    // input's own scale.
    TqmColorScale scale;
    scale.ColorNodes().AddNew(0, clBlue);
    scale.ColorNodes().AddNew(1, clRed);
    scale.FitToMinMax(0, 1);
    if (P.Grids.empty())
        throw kv::EKvError("Select at least one grid to merge.");
    // The grids' values are read for the merge (objects switched off are
    // switched off again afterwards).
    std::vector<const TGrid *> grids;
    std::vector<TekKvGrid3D *> reload;
    for (TekKvGrid3D *g : P.Grids) {
        // Only grids without values are loaded and noted for unloading. A null entry is kept as
        // null so that the positions still match the limit lists in P.
        if (g && (!g->Grid() || !g->Grid()->HasValues())) {
            g->SetEnabled(true);
            g->RefreshData();
            reload.push_back(g);
        }
        grids.push_back(g ? g->Grid() : nullptr);
    }
    // Does its work on leaving the method, so the grids loaded above are switched off and unloaded
    // even when the merge throws. It refers to reload and must be declared after it. On a normal
    // run it acts after the listeners have been called.
    struct TMergeRestore
    {
        std::vector<TekKvGrid3D *> &Grids;
        ~TMergeRestore()
        {
            for (TekKvGrid3D *g : Grids) {
                g->SetEnabled(false);
                if (g->Grid())
                    g->Grid()->UnloadData();
            }
        }
    } restore{reload};
    std::vector<TGrid> normalized;
    TGrid merged = MergedGrid(grids, P, &normalized, FOnSTDTextChanged);
    if (P.OverlapsedRule != gmrNormalize) {
        const QString name = P.Prefix + "_Merged";
        const QString file = QDir(P.Folder).filePath(name + ".grd3");
        merged.SaveGRD3Binary(file, false);
        QString remark = "Merged from \r\n";
        for (TekKvGrid3D *g : P.Grids)
            remark += g->DisplayName() + "\r\n";
        Add3DGridFromFile(file, name, P.Folder, P.Group, remark, P.Grids.front()->Symbols(),
                          P.Grids.front()->ColorScale(), true);
    } else {
        for (std::size_t g = 0; g < P.Grids.size(); ++g) {
            const QString name = P.Prefix + P.Grids[g]->DisplayName() + "_normalized";
            const QString file = QDir(P.Folder).filePath(name + ".grd3");
            normalized[g].SaveGRD3Binary(file, false);
            Add3DGridFromFile(file, name, P.Folder, P.Group, "Normalize of " + P.Grids[g]->DisplayName(), nullptr,
                              &scale, true);
        }
    }
    // The files are written by now, so a missing global object or manager only means that the tree
    // is not refreshed.
    if (TekKalvoraGlobal *gl = KalvoraGlobal())
        if (TekKalvoraManager *m = gl->KalvoraManager())
            m->RefreshTree();
    // Reached only when nothing has thrown, so a failed merge does not call the listeners. The
    // copy lets a callback remove its own key.
    const auto copy = FCalcCompleteListeners;
    for (const auto &[key, callback] : copy)
        if (callback)
            callback(true);
}
