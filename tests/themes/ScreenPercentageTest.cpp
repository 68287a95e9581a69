// The share of a screen's length inside a layer: a screen inside, half in,
// crossing the layer's top or bottom, a layer inside the screen, a layer
// that misses it, and a screen of no length.
#include "ekThemesScreenModel.h"

#include <gtest/gtest.h>

TEST(ScreenPercentage, ShareOfTheScreenLengthInsideTheLayer)
{
    const struct
    {
        double STop, SBottom, T, Bt, Expected;
        const char *Why;
    } cases[] = {
        {10, 6, 20, 0, 100, "screen completely inside"},
        {10, 6, 8, 0, 50, "layer top half way down the screen: only the part below it"},
        {10, 6, 20, 8, 50, "layer bottom half way up: only the part above it"},
        {10, 6, 9, 7, 50, "layer inside the screen's interval: its own thickness"},
        {10, 6, 10, 6, 100, "layer exactly the screen"},
        {10, 6, 5, 0, 0, "layer below the screen"},
        {10, 6, 30, 10, 0, "layer above the screen, touching its top"},
        {10, 6, 6, 0, 0, "layer touching the screen's bottom"},
        {10, 10, 20, 0, 0, "screen of no length"},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ScreenLayerPercentage(c.STop, c.SBottom, c.T, c.Bt), c.Expected) << c.Why;
}
