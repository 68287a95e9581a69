// Resampling and mosaic of grids onto a new geometry.
#include "ekToolboxGridEngines.h"

#include "qmGrid.h"

#include <cmath>

namespace {

// One source grid prepared for a run: its index maps along each output axis
// (the source node whose cell holds the output position, -1 outside the
// source's node extent) and the way it is sampled.
struct TekResampleSource
{
    const TGrid *Grid = nullptr;
    std::int32_t Radius = 0;
    double Distance = 0;
    bool FourNode = false;
    bool Interpolate = false;
    std::vector<std::int32_t> MapX, MapY, MapZ;
    std::vector<char> InX, InY, InZ; // strictly inside the extent grown by the distance
};

// Whether the position lies in the cells of the grid's nodes along one axis:
// the node extent grown by half a spacing on each side (the edge nodes' cells).
bool resampleInCells(double APos, double AMin, double AMax, double ASpacing)
{
    const double half = ASpacing / 2;
    return AMin - half <= APos && APos <= AMax + half;
}

// The node whose cell holds the position, -1 outside the cells of the nodes:
// a position in the outer half cell of an edge node takes that node.
std::int32_t resampleCellIndex(double APos, double AMin, double AMax, double ASpacing, std::int32_t ANum)
{
    if (!resampleInCells(APos, AMin, AMax, ASpacing))
        return -1;
    if (ASpacing == 0)
        return 0;
    const double f = (APos - (AMin - ASpacing / 2)) / ASpacing;
    const auto i = static_cast<std::int32_t>(f);
    return std::min(std::max(i, 0), ANum - 1);
}

// The position moved onto the node extent when it lies in the outer half
// cell of an edge node.
double resampleOntoNodes(double APos, double AMin, double AMax)
{
    return std::min(std::max(APos, AMin), AMax);
}

// The bilinear value of the four nodes around the position; blank nodes
// left out with their weights; blank when all four are blank or the
// position lies outside the cells of the nodes. In the outer half cell of
// an edge node the edge nodes alone give the value.
double resampleFourNode(const TGrid &G, double X, double Y)
{
    if (!resampleInCells(X, G.MinX(), G.MaxX(), G.NodeSpacingX())
        || !resampleInCells(Y, G.MinY(), G.MaxY(), G.NodeSpacingY()))
        return G.BlankValue();
    X = resampleOntoNodes(X, G.MinX(), G.MaxX());
    Y = resampleOntoNodes(Y, G.MinY(), G.MaxY());
    const std::int32_t nx = G.NumNodesX(), ny = G.NumNodesY();
    const double fx = G.NodeSpacingX() > 0 ? (X - G.MinX()) / G.NodeSpacingX() : 0;
    const double fy = G.NodeSpacingY() > 0 ? (Y - G.MinY()) / G.NodeSpacingY() : 0;
    std::int32_t i0 = std::min(static_cast<std::int32_t>(fx), std::max(nx - 2, 0));
    std::int32_t j0 = std::min(static_cast<std::int32_t>(fy), std::max(ny - 2, 0));
    const double tx = nx > 1 ? fx - i0 : 0, ty = ny > 1 ? fy - j0 : 0;
    const std::int32_t i1 = std::min(i0 + 1, nx - 1), j1 = std::min(j0 + 1, ny - 1);
    const double w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    const double v[4] = {G.GetValue(i0, j0), G.GetValue(i1, j0), G.GetValue(i0, j1), G.GetValue(i1, j1)};
    double s = 0, ws = 0;
    for (int k = 0; k < 4; ++k)
        if (w[k] > 0 && !G.IsBlankValue(v[k])) {
            s += w[k] * v[k];
            ws += w[k];
        }
    if (ws <= 0) {
        // On a node exactly: that node alone, when it has a value.
        for (int k = 0; k < 4; ++k)
            if (w[k] >= 1 && !G.IsBlankValue(v[k]))
                return v[k];
        return G.BlankValue();
    }
    return s / ws;
}

} // namespace

void ToolboxResampleSearch(double AOutputSpacingX, const TGrid &ASource, std::int32_t &ARadius, double &ADistance)
{
    ARadius = 0;
    ADistance = 0;
    if (ASource.NodeSpacingX() > 0 && AOutputSpacingX > ASource.NodeSpacingX()) {
        ARadius = static_cast<std::int32_t>(std::trunc(AOutputSpacingX / ASource.NodeSpacingX())) / 2;
        ADistance = ARadius * AOutputSpacingX * 2;
    }
}

bool ToolboxResampleGrids(const std::vector<const TGrid *> &AGrids, const TekResampleGeometry &AGeometry,
                          TekResampleMethod AMethod, bool AInterpolate3D, TGrid &AOutput, TfProgress *AProgress)
{
    if (AGrids.empty())
        throw EToolboxToolError("No grid to resample");
    if (AGeometry.NumX < 1 || AGeometry.NumY < 1 || (AGeometry.Is3D && AGeometry.NumZ < 1))
        throw EToolboxToolError("The output grid needs at least one node along each axis");
    TGridValueType type = TGridValueType::gvtDouble;
    if (AGeometry.Is3D) {
        type = AGrids.front()->GridValueType();
        for (const TGrid *g : AGrids)
            if (g->GridValueType() != type)
                type = TGridValueType::gvtDouble;
    }
    AOutput = TGrid(type);
    if (AGeometry.Is3D)
        AOutput.InitGrid(AGeometry.MinX, AGeometry.MinY, AGeometry.MinZ, AGeometry.MaxX, AGeometry.MaxY, AGeometry.MaxZ,
                         AGeometry.NumX, AGeometry.NumY, AGeometry.NumZ, true, type);
    else
        AOutput.InitGrid(AGeometry.MinX, AGeometry.MinY, AGeometry.MaxX, AGeometry.MaxY, AGeometry.NumX,
                         AGeometry.NumY);
    AOutput.FillBlanks();
    const std::int32_t nx = AOutput.NumNodesX(), ny = AOutput.NumNodesY(), nz = AOutput.NumNodesZ();
    const bool mean = AMethod == TekResampleMethod::rsmMean;

    // Index maps per source and axis, computed once for the whole run.
    std::vector<TekResampleSource> sources(AGrids.size());
    for (std::size_t k = 0; k < AGrids.size(); ++k) {
        TekResampleSource &s = sources[k];
        const TGrid &g = *AGrids[k];
        s.Grid = &g;
        ToolboxResampleSearch(AOutput.NodeSpacingX(), g, s.Radius, s.Distance);
        s.FourNode =
            g.Is2D() && mean && AOutput.NodeSpacingX() > g.NodeSpacingX() && AOutput.NodeSpacingY() > g.NodeSpacingY();
        s.Interpolate = AInterpolate3D && g.Is3D();
        const double d = s.Distance;
        s.MapX.resize(static_cast<std::size_t>(nx));
        s.InX.resize(static_cast<std::size_t>(nx));
        for (std::int32_t x = 0; x < nx; ++x) {
            const double p = AOutput.CellMidX(x);
            s.MapX[static_cast<std::size_t>(x)] =
                resampleCellIndex(p, g.MinX(), g.MaxX(), g.NodeSpacingX(), g.NumNodesX());
            s.InX[static_cast<std::size_t>(x)] = g.MinX() - d < p && p < g.MaxX() + d;
        }
        s.MapY.resize(static_cast<std::size_t>(ny));
        s.InY.resize(static_cast<std::size_t>(ny));
        for (std::int32_t y = 0; y < ny; ++y) {
            const double p = AOutput.CellMidY(y);
            s.MapY[static_cast<std::size_t>(y)] =
                resampleCellIndex(p, g.MinY(), g.MaxY(), g.NodeSpacingY(), g.NumNodesY());
            s.InY[static_cast<std::size_t>(y)] = g.MinY() - d < p && p < g.MaxY() + d;
        }
        s.MapZ.resize(static_cast<std::size_t>(nz));
        s.InZ.resize(static_cast<std::size_t>(nz));
        for (std::int32_t z = 0; z < nz; ++z) {
            const double p = AOutput.CellMidZ(z);
            s.MapZ[static_cast<std::size_t>(z)] =
                g.Is3D() ? resampleCellIndex(p, g.MinZ(), g.MaxZ(), g.NodeSpacingZ(), g.NumNodesZ()) : 0;
            s.InZ[static_cast<std::size_t>(z)] = g.MinZ() - d < p && p < g.MaxZ() + d;
        }
    }

    const double outBlank = AOutput.BlankValue();
    double *outD = AOutput.ValuesDouble();
    TekToolboxNodeLoop::StartProgress(AProgress, AOutput.NumNodes());
    TekToolboxNodeLoop loop(AProgress);
    return loop.Run(nx, ny, nz, [&](std::int32_t y, std::int32_t z, std::int32_t x0, std::int32_t x1) {
        const double py = AOutput.CellMidY(y), pz = AOutput.CellMidZ(z);
        for (std::int32_t x = x0; x < x1; ++x) {
            const double px = AOutput.CellMidX(x);
            double result = outBlank;
            int count = 0;
            for (std::size_t k = sources.size(); k-- > 0;) {
                const TekResampleSource &s = sources[k];
                const TGrid &g = *s.Grid;
                double v;
                if (s.Radius == 0) {
                    if (s.FourNode)
                        v = resampleFourNode(g, px, py);
                    else if (s.Interpolate) {
                        const std::int32_t i = s.MapX[static_cast<std::size_t>(x)],
                                           j = s.MapY[static_cast<std::size_t>(y)],
                                           l = s.MapZ[static_cast<std::size_t>(z)];
                        v = (i < 0 || j < 0 || l < 0) ? g.BlankValue()
                                                      : g.GetValueAt(resampleOntoNodes(px, g.MinX(), g.MaxX()),
                                                                     resampleOntoNodes(py, g.MinY(), g.MaxY()),
                                                                     resampleOntoNodes(pz, g.MinZ(), g.MaxZ()), true);
                        // On the last node of an axis no triangle reaches beyond
                        // it: the edge node itself.
                        if (g.IsBlankValue(v) && i >= 0 && j >= 0 && l >= 0
                            && (i == g.NumNodesX() - 1 || j == g.NumNodesY() - 1))
                            v = g.GetValue(i, j, l);
                    } else {
                        const std::int32_t i = s.MapX[static_cast<std::size_t>(x)],
                                           j = s.MapY[static_cast<std::size_t>(y)],
                                           l = s.MapZ[static_cast<std::size_t>(z)];
                        v = (i < 0 || j < 0 || l < 0) ? g.BlankValue() : g.GetValue(i, j, l);
                    }
                } else {
                    if (mean
                        && !(s.InX[static_cast<std::size_t>(x)] && s.InY[static_cast<std::size_t>(y)]
                             && s.InZ[static_cast<std::size_t>(z)]))
                        continue;
                    if (s.FourNode)
                        v = resampleFourNode(g, px, py);
                    else
                        v = g.GetMeanValueBox(g.GetValueColumn(px), g.GetValueRow(py),
                                              g.Is3D() ? g.GetValueLayer(pz) : 0, s.Radius);
                }
                if (g.IsBlankValue(v))
                    continue;
                if (count == 0)
                    result = v;
                else
                    switch (AMethod) {
                    case TekResampleMethod::rsmMean:
                    case TekResampleMethod::rsmSum: result += v; break;
                    case TekResampleMethod::rsmMin:
                        if (v < result)
                            result = v;
                        break;
                    case TekResampleMethod::rsmMax:
                        if (v > result)
                            result = v;
                        break;
                    case TekResampleMethod::rsmTop: result = v; break;
                    }
                ++count;
            }
            if (mean && count > 0)
                result /= count;
            if (outD)
                outD[AOutput.NodeIndex(x, y, z)] = count > 0 ? result : outBlank;
            else
                AOutput.SetValue(x, y, z, count > 0 ? result : outBlank);
        }
    });
}
