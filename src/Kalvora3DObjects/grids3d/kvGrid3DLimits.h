#pragma once
// The display limits of a 3D grid in the form its node walks use.
//
// Every limit except the value range depends only on a node's easting and
// northing (blanking fences, the limiting region, the profile side) or on an
// elevation per column (the surfaces above and below). They are evaluated
// once per (x, y) column into TekGrid3DColumnLimits: a column that is hidden
// gets an upper bound of -infinity, a column limited by a surface gets that
// surface's elevation. A node walk then only compares the layer elevation
// with the two bounds of its column, and the value with the value range.
#include "qmGrid.h"
#include "qmMath.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class QObject;
class TqmCoords;

// The polygon or polyline corridor of one blanking fence.
class TekGrid3DBlankPolygon
{
public:
    const TCoordsDblXY &PolygonCoords() const { return FPolygonCoords; }
    QObject *Blanker() const { return FBlanker; }
    double Radius() const { return FRadius; }
    bool RoundedPolylineEnds() const { return FRoundedPolylineEnds; }
    bool IsPolyline() const { return FIsPolyline; }
    bool SetVisible() const { return FSetVisible; }

    // Whether this entry hides the point: inside the polygon or corridor
    // hides unless the fence shows what is inside, outside the reverse.
    bool NodeIsBlanked(double AX, double AY) const;

private:
    friend class TekGrid3DBlankPolygons;
    TCoordsDblXY FPolygonCoords;
    QObject *FBlanker = nullptr; // the key; not owned
    double FRadius = 0;
    bool FRoundedPolylineEnds = false;
    bool FIsPolyline = false;
    bool FSetVisible = false;
};

class TekGrid3DBlankPolygons
{
public:
    int Count() const { return int(FItems.size()); }
    TekGrid3DBlankPolygon *GetItem(int AIndex) const { return FItems.at(std::size_t(AIndex)).get(); }
    TekGrid3DBlankPolygon *GetBlankPolygon(QObject *ABlanker) const;
    void Clear() { FItems.clear(); }
    // The blanker's entry (made when missing) takes the X/Y of the coordinates.
    TekGrid3DBlankPolygon *AddBlankPolygon(QObject *ABlanker, const TqmCoords *APolygonCoords, bool ASetVisible);
    TekGrid3DBlankPolygon *AddBlankPolygon(QObject *ABlanker, const TqmCoords *APolylineCoords, bool ASetVisible,
                                           double ARadius, bool ARoundedPolylineEnds);
    // The combined rule: without inverted blanking a point is hidden unless a
    // showing entry shows it; with inverted blanking it is hidden when a
    // hiding entry hides it. An empty list hides nothing.
    bool NodeIsBlanked(double AX, double AY, bool ABlankingInversed) const;

private:
    TekGrid3DBlankPolygon *Entry(QObject *ABlanker);
    std::vector<std::unique_ptr<TekGrid3DBlankPolygon>> FItems;
};

// The limits of one node walk, per column of the grid (index X + NumNodesX * Y).
class TekGrid3DColumnLimits
{
public:
    static constexpr double ValueTolerance = 1e-7;

    int NumNodesX = 0;
    int NumNodesY = 0;
    // A node is visible when Lower[c] < elevation <= Upper[c]; hidden columns
    // have Upper = -infinity.
    std::vector<double> Upper;
    std::vector<double> Lower;
    bool ValueActive = false;
    double ValueMin = 0;
    double ValueMax = 0;

    // All columns open, no value range.
    void Reset(int ANumNodesX, int ANumNodesY);
    void HideColumn(std::int64_t AColumn) { Upper[std::size_t(AColumn)] = -std::numeric_limits<double>::infinity(); }
    bool ColumnHidden(std::int64_t AColumn) const
    {
        return Upper[std::size_t(AColumn)] == -std::numeric_limits<double>::infinity();
    }

    bool ValuePasses(double AValue) const
    {
        return !ValueActive || (AValue >= ValueMin - ValueTolerance && AValue <= ValueMax + ValueTolerance);
    }
    // The node test once the value is known not to be blank.
    bool Passes(std::int64_t AColumn, double AElevation, double AValue) const
    {
        return AElevation <= Upper[std::size_t(AColumn)] && AElevation > Lower[std::size_t(AColumn)]
               && ValuePasses(AValue);
    }
};

// One byte per node of the grid (node order, X fastest): 1 visible, 0 not.
// Blank nodes are never visible. Returns the number of visible nodes.
std::int64_t FillVisibleNodes(const TGrid &AGrid, const TekGrid3DColumnLimits &ALimits,
                              std::vector<std::uint8_t> &AVisible);
// The number of visible nodes without keeping them.
std::int64_t CountVisibleNodes(const TGrid &AGrid, const TekGrid3DColumnLimits &ALimits);

// Elevation of layer AZ. The grid library reports 0 for every layer of a
// grid with one layer (it takes such a grid for a 2D grid); a 3D grid object
// keeps that layer at its own elevation.
inline double LayerElevation(const TGrid &AGrid, int AZ)
{
    return AGrid.MinZ() + AZ * AGrid.NodeSpacingZ();
}

// The node's value when it is not blank (any value type).
inline bool NodeValue(const TGrid &AGrid, std::int64_t AIndex, double &AValue)
{
    switch (AGrid.GridValueType()) {
    case TGridValueType::gvtSingle: {
        const float v = AGrid.ValuesSingle()[AIndex];
        AValue = v;
        return !TGrid::IsSurferBlankValue(AValue);
    }
    case TGridValueType::gvtDouble: AValue = AGrid.ValuesDouble()[AIndex]; return !TGrid::IsSurferBlankValue(AValue);
    case TGridValueType::gvtByte: {
        const std::uint8_t v = AGrid.ValuesByte()[AIndex];
        AValue = v;
        return v != TGrid::ByteBlank;
    }
    case TGridValueType::gvtWord: {
        const std::uint16_t v = AGrid.ValuesWord()[AIndex];
        AValue = v;
        return v != TGrid::WordBlank;
    }
    }
    return false;
}

// Face bits of a node among the visible nodes (bit n: position n of
// TqmCubeTopology, West 1 .. Down 6): set where the neighbour across that face
// is outside the grid or not visible.
std::uint8_t VisibleNodeFaces(const std::vector<std::uint8_t> &AVisible, int ANumNodesX, int ANumNodesY, int ANumNodesZ,
                              int AX, int AY, int AZ);
constexpr std::uint8_t AllNodeFaces = 126;
