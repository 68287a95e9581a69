#pragma once
// What the wells read tests compare: the layer rows of a data set as text,
// the wells of the test extent, the fixture's lithology row count.
#include "WellsFixture.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetWells.h"

#include <set>

namespace wellstest {

inline constexpr double ExtentMinX = 503000.4, ExtentMaxX = 514000.6;
inline constexpr double ExtentMinY = 6103000.2, ExtentMaxY = 6116000.8;

inline std::set<QString> LayerRows(TekKvDatasetWells &ADs, TDataSet *ARows)
{
    std::set<QString> rows;
    for (ARows->First(); !ARows->Eof(); ARows->Next())
        rows.insert(wellsfixture::LayerRowText(
            ADs.GetFieldBoreNo(ARows)->AsString(), ADs.GetFieldXUTM(ARows)->AsFloat(),
            ADs.GetFieldYUTM(ARows)->AsFloat(), ADs.GetFieldElev(ARows)->AsFloat(),
            ARows->FieldByName("SAMPLENO").AsInteger(), ADs.GetFieldTop(ARows)->AsFloat(),
            ADs.GetFieldBottom(ARows)->AsFloat(), ARows->FieldByName("ROCKSYMBOL").AsString()));
    return rows;
}

// Numbers of the wells inside the test extent (all: also those without X/Y).
inline std::set<QString> ExpectedWellsInExtent(bool AAll)
{
    std::set<QString> wells;
    for (const auto &b : kvtest::jupiter::data().Boreholes)
        if (AAll || (b.HasXY && b.X >= 503000 && b.X <= 514001 && b.Y >= 6103000 && b.Y <= 6116001))
            wells.insert(b.No);
    return wells;
}

inline int LithRows()
{
    int n = 0;
    for (const auto &l : kvtest::jupiter::data().LithSamps)
        n += wellsfixture::HasLayers(l.BoreholeId) ? 1 : 0;
    return n;
}

} // namespace wellstest
