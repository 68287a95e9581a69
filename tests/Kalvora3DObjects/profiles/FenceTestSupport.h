#pragma once
// Small helpers of the fence tests: fences made from node lists.
#include "kvFence.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"

#include <initializer_list>
#include <utility>

namespace fencetest {

template <typename T> void SetNodes(T &AFence, std::initializer_list<std::pair<double, double>> APoints)
{
    TqmCoords c;
    for (const auto &[x, y] : APoints)
        c.AddNew(x, y, 0);
    AFence.SetNodes(c);
}

} // namespace fencetest
