#pragma once
// A small symbol grid and a wells object for "Fill From Wells", with a
// brute-force answer computed from the wells' own layer queries.
//
// The grid: 12 x 8 x 10 byte nodes from (1000, 2000, -100), spacings 10, 10
// and 2, every node 9 at start. Its symbols: 1 "SA", 2 "CL", 3 "GR".
// Wells, in this order:
//   W1 (1020, 2020), top -80: "sa" 0-6, "CL" 6-12, "XX" 12-15 (no symbol),
//      "GR" 15-30 (depth 30; the lower-case code still matches "SA").
//   W2 (1080, 2050), top -84: "GR" 0-10, "SA" 10-20 (depth 20).
//   W3 (1100, 2000), top -80: "CL" 0-4, shallower than the usual 5.
//   W4 (1040, 2020), top -82: "CL" 0-20; the column at x 1030 lies halfway
//      between W1 and W4 and takes W4, the later one.
#include "Grid3DTestGrids.h"
#include "kvGrid3DFillFromWells.h"
#include "kvWells.h"
#include "qmSymbols.h"

#include <cmath>
#include <vector>

namespace grid3dtest {

struct TWellLayerSpec
{
    float Top;
    float Bottom;
    const char *Code;
};

inline TekKvWell *AddFillWell(TekKvWells &AWells, const QString &AID, double AEasting, double ANorthing,
                              double AElevation, const std::vector<TWellLayerSpec> &ALayers)
{
    auto s = AWells.CreateStack();
    s->SetIDStr(AID);
    s->SetEasting(AEasting);
    s->SetNorthing(ANorthing);
    s->SetElevation(AElevation);
    int number = 1;
    for (const TWellLayerSpec &l : ALayers) {
        auto *i = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
        i->Top = l.Top;
        i->Bottom = l.Bottom;
        i->SetCode(QString::fromLatin1(l.Code));
        i->LayerNumber = std::uint16_t(number++);
    }
    return static_cast<TekKvWell *>(AWells.AddStack(std::move(s)));
}

constexpr double kOldValue = 9;

inline std::unique_ptr<TGrid> FillGrid()
{
    return MakeGrid(
        12, 8, 10, [](int, int, int) { return kOldValue; }, TGridValueType::gvtByte);
}

inline void AddFillSymbols(TqmSymbols &ASymbols)
{
    ASymbols.Clear();
    ASymbols.AddNew(1, QStringLiteral("SA"), QStringLiteral("Sand"), clYellow);
    ASymbols.AddNew(2, QStringLiteral("CL"), QStringLiteral("Clay"), clBlue);
    ASymbols.AddNew(3, QStringLiteral("GR"), QStringLiteral("Gravel"), clRed);
}

inline TekKvWells *AddFillWells(TekKvObject *ARoot)
{
    auto *wells = new TekKvWells(ARoot);
    wells->SetSilentDisplayName(QStringLiteral("Boreholes"));
    ARoot->AddChild(wells);
    AddFillWell(*wells, QStringLiteral("W1"), 1020, 2020, -80,
                {{0, 6, "sa"}, {6, 12, "CL"}, {12, 15, "XX"}, {15, 30, "GR"}});
    AddFillWell(*wells, QStringLiteral("W2"), 1080, 2050, -84, {{0, 10, "GR"}, {10, 20, "SA"}});
    AddFillWell(*wells, QStringLiteral("W3"), 1100, 2000, -80, {{0, 4, "CL"}});
    AddFillWell(*wells, QStringLiteral("W4"), 1040, 2020, -82, {{0, 20, "CL"}});
    return wells;
}

// The expected grid, found column by column with a plain search over all
// wells and the wells' own layer lookup; returns the number of nodes set.
inline std::int64_t BruteForceFill(const TGrid &AStart, const TqmSymbols &ASymbols, const TekKvWells &AWells,
                                   const TekFillFromWellsSettings &ASettings, TGrid &AExpected)
{
    AExpected.Assign(AStart);
    std::int64_t set = 0;
    for (int j = 0; j < AStart.NumNodesY(); ++j)
        for (int i = 0; i < AStart.NumNodesX(); ++i) {
            const double x = AStart.MinX() + i * AStart.NodeSpacingX(), y = AStart.MinY() + j * AStart.NodeSpacingY();
            const TekKvWell *chosen = nullptr;
            double best = 0;
            for (int w = 0; w < AWells.StackCount(); ++w) {
                const TekKvWell *well = AWells.Well(w);
                const double d = std::hypot(well->Easting() - x, well->Northing() - y);
                if (well->Depth() >= ASettings.MinDepth && d <= ASettings.SearchRadius && (!chosen || d <= best)) {
                    chosen = well;
                    best = d;
                }
            }
            for (int k = 0; k < AStart.NumNodesZ(); ++k) {
                if (ASettings.ClearFirst)
                    AExpected.SetValueBlank(i, j, k);
                if (!chosen)
                    continue;
                const auto *layer = dynamic_cast<const TekKvCylinderLayerWellInfo *>(
                    chosen->GetLayer(AStart.MinZ() + k * AStart.NodeSpacingZ()));
                const TqmSymbol *symbol = layer ? ASymbols.GetSymbol(layer->Code()) : nullptr;
                if (symbol) {
                    AExpected.SetValue(i, j, k, symbol->Value());
                    ++set;
                }
            }
        }
    return set;
}

} // namespace grid3dtest
