#pragma once
// The terrain's shading computed directly, for tests of live and baked
// shading alike.
#include <algorithm>
#include <cmath>

namespace kvtest {

// One channel shaded by the drawing rule: the unit normal kept as signed
// bytes, the light from the shading vector as (x, -y, -z), the dot product
// clamped and mixed with white by the brightness grey.
inline int ShadedChannel(int AChannel, double ANx, double ANy, double ANz, int ABrightness, double AVx, double AVy,
                         double AVz)
{
    const double len = std::sqrt(ANx * ANx + ANy * ANy + ANz * ANz);
    const double qx = std::lround(ANx / len * 127), qy = std::lround(ANy / len * 127),
                 qz = std::lround(ANz / len * 127);
    const double ql = std::sqrt(qx * qx + qy * qy + qz * qz);
    const double vl = std::sqrt(AVx * AVx + AVy * AVy + AVz * AVz);
    const double d = std::clamp((qx * AVx - qy * AVy - qz * AVz) / (ql * vl), 0.0, 1.0);
    const double b = double((ABrightness * 255 / 100) & 0xFF) / 255;
    return int(std::lround(AChannel * (1 - b + b * d)));
}

} // namespace kvtest
