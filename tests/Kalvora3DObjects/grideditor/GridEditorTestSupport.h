#pragma once
// A 50 x 50 surface grid over (1000, 2000) to (1490, 2490) whose value at
// column i is 100 + i, for the grid editor window tests.
#include "qmGrid.h"

#include <memory>

inline std::unique_ptr<TGrid> RampGrid()
{
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    grid->InitGrid(1000, 2000, 1490, 2490, 50, 50);
    for (int j = 0; j < 50; ++j)
        for (int i = 0; i < 50; ++i)
            grid->SetValue(i, j, 100 + i);
    grid->UpdateValueProperties();
    return grid;
}
