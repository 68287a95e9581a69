/*
 * Paints well layers into a 3D grid by giving each column the layers of its nearest usable well.
 * WellsForFill first flattens the well objects into plain records with layer bounds as elevations.
 * FillGridFromWells then resolves layer codes to symbol values, sorts the wells into buckets, and
 * walks the columns, testing node elevations against the chosen well's layers. Wells are referred
 * to by their index in the input vector throughout, so that vector must keep its order during a
 * fill.
 */
#include "kvGrid3DFillFromWells.h"

#include "kvWells.h"
#include "qmGrid.h"
#include "qmSymbols.h"

#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

std::vector<TekWellFillWell> WellsForFill(const TekKvWells &AWells)
{
    std::vector<TekWellFillWell> wells;
    wells.reserve(size_t(AWells.StackCount()));
    for (int i = 0; i < AWells.StackCount(); ++i) {
        const TekKvWell *w = AWells.Well(i);
        TekWellFillWell f;
        f.Easting = w->Easting();
        f.Northing = w->Northing();
        f.Depth = w->Depth();
        const TekKvCylinderLayerInfos *infos = w->CylinderLayerInfos();
        for (int l = 0; l < infos->Count(); ++l) {
            const TekKvCylinderLayerInfo *info = infos->Items(l);
            TekWellFillLayer layer;
            // Layer bounds are depths below the well's elevation and become elevations here: with
            // elevation 120, depths 5 and 12 give Top 115 and Bottom 108.
            layer.Top = w->Elevation() - info->Top;
            layer.Bottom = w->Elevation() - info->Bottom;
            // Layers of another type keep the Code that TekWellFillLayer starts with.
            if (const auto *wellInfo = dynamic_cast<const TekKvCylinderLayerWellInfo *>(info))
                layer.Code = wellInfo->Code();
            f.Layers.push_back(layer);
        }
        wells.push_back(std::move(f));
    }
    return wells;
}

namespace {

bool WellUsable(const TekWellFillWell &AWell, const TekFillFromWellsSettings &ASettings)
{
    // The limit is inclusive: a well exactly MinDepth deep still counts.
    return AWell.Depth >= ASettings.MinDepth;
}

// Whether well AIndex at distance ADistance beats the best so far.
bool Better(double ADistance, int AIndex, double ABestDistance, int ABest)
{
    // On equal distance the higher index wins, so the result does not depend on the order in which
    // buckets are visited. Wells 2 and 5 both at distance 40 give 5.
    return ABest < 0 || ADistance < ABestDistance || (ADistance == ABestDistance && AIndex > ABest);
}

// The usable wells in square buckets of the search radius, so that a column
// looks at the wells of its own and the eight neighbouring buckets only.
class TWellBuckets
{
public:
    TWellBuckets(const std::vector<TekWellFillWell> &AWells, const TekFillFromWellsSettings &ASettings)
        : FWells(AWells), FRadius(ASettings.SearchRadius)
    {
        // A radius of zero or less cannot serve as a divisor in Cell, so the cell side becomes 1.
        // Radius 0 then still finds a well exactly at the column.
        FSize = FRadius > 0 ? FRadius : 1.0;
        for (int i = 0; i < int(AWells.size()); ++i) {
            const TekWellFillWell &w = AWells[size_t(i)];
            if (!WellUsable(w, ASettings))
                continue;
            if (const auto key = Key(Cell(w.Easting), Cell(w.Northing)))
                FBuckets[*key].push_back(i);
            else
                FFar.push_back(i);
        }
    }

    // Returns the index of the nearest usable well within the radius, or -1. Cells are at least
    // one radius wide, so the 3 by 3 block covers the whole reach: with radius 100, x = 190 lies
    // in cell 1, and cells 0 to 2 span 0 to 300, which includes 90 to 290.
    int Nearest(double AX, double AY) const
    {
        int best = -1;
        double bestDistance = 0;
        auto consider = [&](int AIndex) {
            const TekWellFillWell &w = FWells[size_t(AIndex)];
            const double d = std::hypot(w.Easting - AX, w.Northing - AY);
            if (d <= FRadius && Better(d, AIndex, bestDistance, best)) {
                best = AIndex;
                bestDistance = d;
            }
        };
        const double cx = Cell(AX), cy = Cell(AY);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (const auto key = Key(cx + dx, cy + dy)) {
                    const auto it = FBuckets.find(*key);
                    if (it != FBuckets.end())
                        for (int i : it->second)
                            consider(i);
                }
        for (int i : FFar)
            consider(i);
        return best;
    }

private:
    double Cell(double AValue) const { return std::floor(AValue / FSize); }
    // Bucket keys of cells whose numbers fit; wells beyond them are searched
    // one by one.
    static std::optional<std::int64_t> Key(double ACellX, double ACellY)
    {
        constexpr double limit = 1 << 30;
        // Written as a negated test so that NaN cells are refused too.
        if (!(std::abs(ACellX) < limit && std::abs(ACellY) < limit))
            return std::nullopt;
        return (std::int64_t(ACellX) + (std::int64_t(1) << 31)) << 32
               | (std::int64_t(ACellY) + (std::int64_t(1) << 31));
    }

    // Held by reference, so the vector must outlive this object.
    const std::vector<TekWellFillWell> &FWells;
    double FRadius;
    double FSize;
    std::unordered_map<std::int64_t, std::vector<int>> FBuckets;
    std::vector<int> FFar;
};

} // namespace

// Linear search with the same depth, radius and tie rules as TWellBuckets::Nearest; returns -1
// when no well qualifies.
int NearestFillWell(const std::vector<TekWellFillWell> &AWells, double AX, double AY,
                    const TekFillFromWellsSettings &ASettings)
{
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < int(AWells.size()); ++i) {
        const TekWellFillWell &w = AWells[size_t(i)];
        const double d = std::hypot(w.Easting - AX, w.Northing - AY);
        if (WellUsable(w, ASettings) && d <= ASettings.SearchRadius && Better(d, i, bestDistance, best)) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

TekFillFromWellsResult FillGridFromWells(TGrid &AGrid, const TqmSymbols &ASymbols,
                                         const std::vector<TekWellFillWell> &AWells,
                                         const TekFillFromWellsSettings &ASettings)
{
    TekFillFromWellsResult result;
    if (AGrid.Empty())
        return result;
    // A grid reporting no Z nodes is still handled as one layer.
    const int nx = AGrid.NumNodesX(), ny = AGrid.NumNodesY(), nz = std::max(AGrid.NumNodesZ(), 1);
    if (ASettings.ClearFirst)
        for (int k = 0; k < nz; ++k)
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i)
                    AGrid.SetValueBlank(i, j, k);
    // The symbol value of every well layer, looked up once.
    std::vector<std::vector<std::optional<std::int32_t>>> values(AWells.size());
    for (size_t w = 0; w < AWells.size(); ++w)
        for (const TekWellFillLayer &l : AWells[w].Layers) {
            const TqmSymbol *s = ASymbols.GetSymbol(l.Code);
            // Unknown codes get an empty entry, which keeps values[w][l] in step with Layers[l].
            values[w].push_back(s ? std::optional<std::int32_t>(s->Value()) : std::nullopt);
        }
    const TWellBuckets buckets(AWells, ASettings);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int w = buckets.Nearest(AGrid.CellMidX(i), AGrid.CellMidY(j));
            if (w < 0)
                continue;
            // Counts a column once a well is in reach, even if none of its nodes gets a value.
            ++result.ColumnsFilled;
            const TekWellFillWell &well = AWells[size_t(w)];
            for (int k = nz - 1; k >= 0; --k) {
                const double z = AGrid.CellMidZ(k);
                for (size_t l = 0; l < well.Layers.size(); ++l) {
                    const TekWellFillLayer &layer = well.Layers[l];
                    // The top belongs to the layer and the bottom does not, so at a shared
                    // boundary of 108 only the lower layer matches.
                    if (!(layer.Bottom < z && z <= layer.Top))
                        continue;
                    // Without a symbol the node keeps what it had, blank after ClearFirst, and
                    // later layers are not tried.
                    if (values[size_t(w)][l]) {
                        AGrid.SetValue(i, j, k, double(*values[size_t(w)][l]));
                        ++result.NodesSet;
                    }
                    break; // the first layer that holds the elevation decides
                }
            }
        }
    return result;
}
