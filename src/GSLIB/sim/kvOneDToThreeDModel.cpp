/*
 * Spreads the layers of wells over a 3D grid, either as category values (hard data) or as one
 * probability grid per category (soft data). ExecuteCalculation builds the hard grid in both
 * cases, since ProbabilityGrids translates its nodes through the probability table. It then saves
 * the grids, adds them as objects and calls the listeners. The hard and soft grids share one
 * geometry, so a node has the same index in all of them, and nodes without usable well data stay
 * blank throughout.
 */
#include "kvOneDToThreeDModel.h"

#include "kvColor.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvSimHelpers.h"
#include "kvWells.h"
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmSymbols.h"

#include <algorithm>
#include <iterator>

#include <QDir>
#include <QFile>

#include <cmath>
#include <unordered_map>

namespace {

// One parsed grouping line. "2:5;7" gives Value 2, which is written to the nodes, and Symbols 5
// and 7, the rock symbol values that belong to it.
struct TOneDCategory
{
    int Value = 0;
    std::vector<int> Symbols;
};

// Spaces around the number are accepted; empty text is an error like any other non-number.
int OneDInteger(const QString &AText)
{
    bool ok = false;
    const int v = AText.trimmed().toInt(&ok);
    if (!ok)
        throw kv::EKvError(QString("'%1' is not a valid integer value").arg(AText));
    return v;
}

std::vector<TOneDCategory> OneDCategories(const QStringList &ALines)
{
    std::vector<TOneDCategory> r;
    for (const QString &line : ALines) {
        const QStringList parts = line.split(':');
        TOneDCategory c;
        // A missing part reads as empty text, so a blank line throws here, while a line without a
        // colon gives a category with no symbols.
        c.Value = OneDInteger(parts.value(0));
        // Empty parts are skipped, which lets a list end in a semicolon.
        for (const QString &v : parts.value(1).split(';', Qt::SkipEmptyParts))
            c.Symbols.push_back(OneDInteger(v));
        r.push_back(c);
    }
    return r;
}

void OneDInitGrid(TGrid &AGrid, const TOneDToThreeDParameters &P, TGridValueType AType)
{
    AGrid.InitGrid(
        P.GridWorldMinX, P.GridWorldMinY, P.GridWorldMinZ, P.GridWorldMinX + (P.GridSizeX - 1) * P.GridCellSizeX,
        P.GridWorldMinY + (P.GridSizeY - 1) * P.GridCellSizeY, P.GridWorldMinZ + (P.GridSizeZ - 1) * P.GridCellSizeZ,
        P.GridSizeX, P.GridSizeY, P.GridSizeZ, true, AType);
    // Later steps write only the nodes they have data for, so the others must start out blank.
    AGrid.FillBlanks();
}

// One symbol per category for the hard-data grid, whose nodes hold the
// category values: the colour of the rock symbol of that value when there is
// one, else of the category's first rock symbol; a colour that another
// category already has (or white, the colour of no symbol) is replaced by
// one of a fixed set, so that every category shows in its own colour.
void CategorySymbols(const std::vector<TOneDCategory> &ACategories, const TqmSymbols &ARocks, TqmSymbols &AOut)
{
    static const TColor spare[] = {clRed, clBlue, clLime, clYellow, clPurple, clAqua, clGreen, clGray, 0x0080FF};
    std::vector<TColor> used;
    const auto taken = [&used](TColor c) {
        // White counts as taken, so a category without any rock colour goes straight to the spare
        // set.
        return c == clWhite || std::find(used.begin(), used.end(), c) != used.end();
    };
    for (const TOneDCategory &c : ACategories) {
        // When a category value is listed twice, the first line decides its symbol.
        if (AOut.GetSymbol(c.Value))
            continue;
        const TqmSymbol *own = ARocks.GetSymbol(c.Value);
        const TqmSymbol *first = c.Symbols.empty() ? nullptr : ARocks.GetSymbol(c.Symbols.front());
        TColor color = own ? own->Color() : first ? first->Color() : clWhite;
        // Stops at the first free spare, or at the last one. If a second category is red as well,
        // spare 0 (red) is taken and it becomes blue, provided blue is free.
        for (std::size_t i = 0; taken(color) && i < std::size(spare); ++i)
            color = spare[i];
        used.push_back(color);
        QStringList codes;
        for (int s : c.Symbols)
            if (const TqmSymbol *r = ARocks.GetSymbol(s))
                codes << r->Code();
        AOut.AddNew(c.Value, codes.join(','), QString("Group %1").arg(c.Value), color);
    }
}

} // namespace

void TOneDToThreeDModel::AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack)
{
    // A second registration under the same key is refused rather than replacing the first.
    if (FCalcCompleteListeners.count(AKey))
        throw kv::EKvError(QString("Duplicate listener key \"%1\"").arg(AKey));
    FCalcCompleteListeners.emplace(AKey, std::move(ACallBack));
}

void TOneDToThreeDModel::RemoveCalculationCompleteListener(const QString &AKey)
{
    FCalcCompleteListeners.erase(AKey);
}

void TOneDToThreeDModel::ReportText(const QString &AText)
{
    if (FOnSTDTextChanged)
        FOnSTDTextChanged(AText);
}

// Gives each grid column the layers of the nearest well within the search radius. If the object
// holds no wells, the returned grid has not been initialised with the geometry.
TGrid TOneDToThreeDModel::HardGrid(const TOneDToThreeDParameters &P)
{
    auto *wells = dynamic_cast<TekKvWells *>(P.OneDObject);
    TGrid hard(TGridValueType::gvtWord);
    if (!wells)
        return hard;
    if (P.GridSizeX < 1 || P.GridSizeY < 1 || P.GridSizeZ < 1)
        throw kv::EKvError("The grid needs at least one node per axis.");
    const std::vector<TOneDCategory> categories = OneDCategories(P.Categories);
    OneDInitGrid(hard, P, TGridValueType::gvtWord);
    // Lithology code (lower case) to its category value, or none.
    std::unordered_map<QString, int> categoryOfCode;
    const TqmSymbols *symbols = wells->Symbols();
    // Searches from the last category back, so a symbol listed in two categories belongs to the
    // later one. -1 means it is in none.
    const auto categoryOfSymbol = [&categories](int ASymbolValue) {
        for (auto c = categories.rbegin(); c != categories.rend(); ++c)
            for (int s : c->Symbols)
                if (s == ASymbolValue)
                    return c->Value;
        return -1;
    };
    // Remembers the answer per code, including -1, so the symbol table is searched once for each
    // code and not for each node. The first symbol whose code matches decides, even if no category
    // contains it.
    const auto categoryOfLayer = [&](const QString &ACode) {
        const QString key = ACode.toLower();
        auto it = categoryOfCode.find(key);
        if (it != categoryOfCode.end())
            return it->second;
        int value = -1;
        for (int i = 0; i < symbols->Count(); ++i)
            if (symbols->Items(i)->Code().compare(ACode, Qt::CaseInsensitive) == 0) {
                value = categoryOfSymbol(symbols->Items(i)->Value());
                break;
            }
        categoryOfCode.emplace(key, value);
        return value;
    };
    std::vector<const TekKvWell *> usable;
    // A well exactly as deep as the minimum still counts.
    for (int w = 0; w < wells->StackCount(); ++w)
        if (wells->Well(w)->Depth() >= P.MinWellDepth)
            usable.push_back(wells->Well(w));
    std::uint16_t *values = hard.ValuesWord();
    for (int y = 0; y < P.GridSizeY; ++y) {
        const double north = P.GridWorldMinY + y * P.GridCellSizeY;
        for (int x = 0; x < P.GridSizeX; ++x) {
            const double east = P.GridWorldMinX + x * P.GridCellSizeX;
            const TekKvWell *best = nullptr;
            double bestDistance = 1e100;
            for (const TekKvWell *w : usable) {
                const double de = w->Easting() - east, dn = w->Northing() - north;
                const double d = std::sqrt(de * de + dn * dn);
                // Distance is horizontal only. Both comparisons include equality, so a well right
                // on the radius is used and the later of two equally near wells wins. With a
                // radius of 40, a well at 30 is taken and one at 50 is not.
                if (d <= bestDistance && d <= P.SearchRadius) {
                    bestDistance = d;
                    best = w;
                }
            }
            // No well is near enough, so the whole column stays blank.
            if (!best)
                continue;
            for (int z = P.GridSizeZ - 1; z >= 0; --z) {
                // The well is asked for the layer at the elevation of the node. Where it gives
                // none of this type, the node stays blank.
                const auto *layer = dynamic_cast<const TekKvCylinderLayerWellInfo *>(
                    best->GetLayer(P.GridWorldMinZ + z * P.GridCellSizeZ));
                if (!layer)
                    continue;
                const int value = categoryOfLayer(layer->Code());
                // Rejects -1, the sign for no category, and values from WordBlank up, which would
                // read as blank or not fit the 16-bit node.
                if (value >= 0 && value < TGrid::WordBlank)
                    values[hard.NodeIndex(x, y, z)] = static_cast<std::uint16_t>(value);
            }
        }
    }
    return hard;
}

// The table is indexed by column, then row: the column is the category whose grid is filled, the
// row the category found at the node. It must be square, with as many columns and rows as there
// are categories. AHard must come from the same parameters, because nodes are matched by index
// alone.
std::vector<TGrid> TOneDToThreeDModel::ProbabilityGrids(const TGrid &AHard, const TOneDToThreeDParameters &P)
{
    const std::vector<TOneDCategory> categories = OneDCategories(P.Categories);
    const std::size_t k = categories.size();
    if (P.CategoriesProbability.size() != k)
        throw kv::EKvError("The probability table needs one column per category.");
    for (const auto &column : P.CategoriesProbability)
        if (column.size() != k)
            throw kv::EKvError("The probability table needs one row per category.");
    std::vector<TGrid> probability;
    for (std::size_t c = 0; c < k; ++c) {
        probability.emplace_back(TGridValueType::gvtDouble);
        OneDInitGrid(probability.back(), P, TGridValueType::gvtDouble);
    }
    const std::uint16_t *h = AHard.ValuesWord();
    for (std::int64_t i = 0; h && i < AHard.NumNodes(); ++i) {
        if (h[i] == TGrid::WordBlank)
            continue;
        int g = -1;
        // Searched from the end like the symbols in HardGrid, so the later of two categories with
        // the same value is used.
        for (int c = int(k) - 1; c >= 0 && g < 0; --c)
            if (categories[std::size_t(c)].Value == h[i])
                g = c;
        if (g < 0)
            continue;
        // Turns percentages into fractions. If the node holds category 1 and column 0 has 20 in
        // row 1, grid 0 gets 0.2 there.
        for (std::size_t c = 0; c < k; ++c)
            probability[c].ValuesDouble()[i] = P.CategoriesProbability[c][std::size_t(g)] / 100.0;
    }
    return probability;
}

void TOneDToThreeDModel::ExecuteCalculation(const TOneDToThreeDParameters &P)
{
    auto *wells = dynamic_cast<TekKvWells *>(P.OneDObject);
    // Without wells the run ends here, and the completion listeners are not called.
    if (!wells)
        return;
    ReportText("Reading grouping information");
    // Called only for its error: a malformed grouping stops the run before any grid is built.
    OneDCategories(P.Categories);
    ReportText("Preparing the 3D grid");
    ReportText("Filling grid voxels ...");
    TGrid hard = HardGrid(P);
    const bool soft = P.HardOrSoftData == 1;
    std::vector<TGrid> probability;
    if (soft)
        probability = ProbabilityGrids(hard, P);
    ReportText("Saving grid to file ...");
    TqmColorScale scale;
    scale.Clear();
    scale.ColorNodes().AddNew(0, clBlue);
    scale.ColorNodes().AddNew(1, clRed);
    // The fixed range of 0 to 1 gives the same colour the same probability in every soft grid.
    scale.FitToMinMax(0, 1);
    const QString wellsName = wells->DisplayName();
    const auto save = [&P](TGrid &AGrid, const QString &AName) {
        const QString file = QDir(P.Folder).filePath(AName + ".grd3");
        // An old file of the same name is removed first; if that fails, the run stops with an
        // error instead of going on to add the old content.
        if (QFile::exists(file) && !QFile::remove(file))
            throw kv::EKvError(QString("Cannot replace the grid file \"%1\".").arg(file));
        AGrid.SaveGRD3Binary(file, false);
        return file;
    };
    if (soft) {
        for (int c = int(probability.size()) - 1; c >= 0; --c) {
            // The number in the name is the position of the category in the list, not its value:
            // for categories 5 and 9 the names carry 0 and 1.
            const QString name = P.Prefix + "_" + QString::number(c) + "_from_" + wellsName;
            const QString file = save(probability[std::size_t(c)], name);
            Add3DGridFromFile(file, name, P.Folder, P.Group,
                              "Generated from Kv3D using softdata generation from borehole " + wellsName + "\r\n",
                              nullptr, &scale, true);
        }
    } else {
        const QString name = P.Prefix + "_from_" + wellsName;
        const QString file = save(hard, name);
        TqmSymbols groups;
        // Hard grids hold category values, so they are shown with symbols made for the groups,
        // while soft grids get the colour scale.
        CategorySymbols(OneDCategories(P.Categories), *wells->Symbols(), groups);
        Add3DGridFromFile(file, name, P.Folder, P.Group,
                          "Generated from Kv3D using harddata generation from borehole " + wellsName + "\r\n", &groups,
                          nullptr, true);
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
    // Iterating over a copy lets a callback change the registrations safely. Errors thrown earlier
    // never get this far, so listeners only receive true.
    const auto copy = FCalcCompleteListeners;
    for (const auto &[key, callback] : copy)
        if (callback)
            callback(true);
}
