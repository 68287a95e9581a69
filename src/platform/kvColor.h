#pragma once
// Colour values as the program stores them: 32-bit integers laid out
// red + 256 * green + 65536 * blue (0x00BBGGRR). A value with the top byte set
// names a system colour (button face, window, ...) in its low byte.
#include <QColor>

#include <cstdint>

using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clCream = 0xF0FBFF; // RGB 255, 251, 240
// System colours: top byte set, index in the low byte.
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000Fu);
constexpr TColor clWindow = static_cast<TColor>(0xFF000005u);
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008u);
constexpr TColor clNone = 0x1FFFFFFF;

namespace kv {

// Colour value from components; each component is taken as its low 8 bits.
constexpr TColor rgbColor(int red, int green, int blue) noexcept
{
    return static_cast<TColor>((static_cast<std::uint32_t>(red) & 0xFFu)
                               | ((static_cast<std::uint32_t>(green) & 0xFFu) << 8)
                               | ((static_cast<std::uint32_t>(blue) & 0xFFu) << 16));
}
constexpr int redOf(TColor c) noexcept
{
    return static_cast<int>(static_cast<std::uint32_t>(c) & 0xFFu);
}
constexpr int greenOf(TColor c) noexcept
{
    return static_cast<int>((static_cast<std::uint32_t>(c) >> 8) & 0xFFu);
}
constexpr int blueOf(TColor c) noexcept
{
    return static_cast<int>((static_cast<std::uint32_t>(c) >> 16) & 0xFFu);
}
constexpr bool isSystemColor(TColor c) noexcept
{
    return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0xFF000000u;
}

// A system colour resolved to its red/green/blue value from the application's
// palette; any other value keeps its low three bytes.
TColor colorToRGB(TColor c);

// Conversion to and from QColor (opaque). System colours are resolved first.
QColor toQColor(TColor c);
TColor fromQColor(const QColor &c);

} // namespace kv
