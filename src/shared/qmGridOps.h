#pragma once
// Grid operations that take or give types of the shared library: the set form
// of the node topology query and the names of the region-growing modes.
#include "qmGrid.h"
#include "qmTypes.h"

using TRegionGrowMode = TGrid::TRegionGrowMode;

// The positions, among the groups asked for, whose node is outside the grid or
// blank.
TqmCubeTopologySet GetGridNodeTopology(const TGrid &AGrid, std::int32_t AX, std::int32_t AY, std::int32_t AZ,
                                       bool ACenter, bool AFaces, bool AEdges, bool ACorners);

inline void GetGridVolumeInfo(QStringList &AStrings, TGrid &AGrid)
{
    TGrid::GetGridVolumeInfo(AStrings, AGrid);
}

inline void GetDifferenceVolume(const TGrid *ATopGrid, const TGrid *ABottomGrid, const TqmCoords *APolygon,
                                double &AArea, double &AVolume, double &AThickness)
{
    TGrid::GetDifferenceVolume(ATopGrid, ABottomGrid, APolygon, AArea, AVolume, AThickness);
}
