#pragma once
// "Fill From Wells": writes lithology symbol values into a symbol grid from
// the nearest well of a wells object. Every node column takes, layer by
// layer, the symbol of the well layer found at the node's elevation.
#include <QString>

#include <cstdint>
#include <vector>

class TGrid;
class TqmSymbols;
class TekKvWells;

// One layer of a well as elevations: it holds the elevations Z with
// Bottom < Z <= Top.
struct TekWellFillLayer
{
    double Top = 0;
    double Bottom = 0;
    QString Code;
};

struct TekWellFillWell
{
    double Easting = 0;
    double Northing = 0;
    double Depth = 0;                     // bottom of the last layer below the well top
    std::vector<TekWellFillLayer> Layers; // in the well's layer order
};

struct TekFillFromWellsSettings
{
    double SearchRadius = 500;
    double MinDepth = 5;
    // Kept with the settings; every node takes the layer at its own
    // elevation whatever the layer's thickness.
    double MinThickness = 1;
    bool ClearFirst = true;
};

struct TekFillFromWellsResult
{
    std::int64_t ColumnsFilled = 0; // node columns that found a well
    std::int64_t NodesSet = 0;      // nodes that received a symbol value
};

// The wells of a wells object in their order, with their layers as elevations.
std::vector<TekWellFillWell> WellsForFill(const TekKvWells &AWells);

// The well chosen for the node column at (AX, AY): among the wells at least
// MinDepth deep within SearchRadius, the nearest one, the later one on equal
// distance; -1 when there is none. A brute-force search (for checks and small
// lists); FillGridFromWells uses a bucketed search with the same answers.
int NearestFillWell(const std::vector<TekWellFillWell> &AWells, double AX, double AY,
                    const TekFillFromWellsSettings &ASettings);

// Fills the grid. Rows outer, columns inner; in each column the layers from
// the top down. Nodes whose elevation is in no layer of the chosen well, or
// whose layer code has no symbol in ASymbols (codes compare without regard to
// case), keep their value (blank after ClearFirst).
TekFillFromWellsResult FillGridFromWells(TGrid &AGrid, const TqmSymbols &ASymbols,
                                         const std::vector<TekWellFillWell> &AWells,
                                         const TekFillFromWellsSettings &ASettings);
