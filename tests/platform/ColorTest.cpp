// Colour values 0x00BBGGRR and their conversion to and from QColor.
#include "kvColor.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

// Checks packing and unpacking of colours held as integers, then their way through QColor and
// back. Red is the lowest byte, so (0, 128, 192) gives 128 * 256 + 192 * 65536 = 12615680.
TEST(ColorTest, LayoutAndComponents)
{
    EXPECT_EQ(kv::rgbColor(0, 128, 192), 12615680);
    EXPECT_EQ(kv::rgbColor(255, 255, 255), clWhite);
    // 300 - 256 = 44, and -1 keeps its low byte 255.
    EXPECT_EQ(kv::rgbColor(300, -1, 0), kv::rgbColor(44, 255, 0)); // low 8 bits
    EXPECT_EQ(kv::redOf(clRed), 255);
    EXPECT_EQ(kv::blueOf(clBlue), 255);
    EXPECT_EQ(kv::greenOf(12615680), 128);
    EXPECT_TRUE(kv::isSystemColor(clBtnFace));
    EXPECT_FALSE(kv::isSystemColor(clWhite));
}

TEST(ColorTest, QColorRoundTripAndSystemColours)
{
    const TColor c = kv::rgbColor(12, 34, 56);
    EXPECT_EQ(kv::toQColor(c), QColor(12, 34, 56));
    EXPECT_EQ(kv::fromQColor(QColor(12, 34, 56)), c);
    // A colour given as HSV must come back by its RGB parts.
    EXPECT_EQ(kv::fromQColor(QColor::fromHsv(0, 255, 255)), clRed);
    EXPECT_EQ(kv::toQColor(clBtnFace), QGuiApplication::palette().color(QPalette::Button).toRgb());
    EXPECT_EQ(kv::colorToRGB(clBtnFace), kv::fromQColor(QGuiApplication::palette().color(QPalette::Button)));
}
