#pragma once
// Conversion of a number into the stored value types of TGrid (the rules of
// TGrid::SetValue), inline for the bulk loops of the grid units.
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace qmgrid {

// Value exactly equal to the grid's blank stores the type's blank; otherwise
// limited to the single-precision range and rounded to single precision.
inline float ToSingle(double AValue, double ABlankValue)
{
    if (AValue == ABlankValue)
        return 1.70141e38f;
    if (AValue < -static_cast<double>(FLT_MAX))
        return -FLT_MAX;
    if (AValue > static_cast<double>(FLT_MAX))
        return FLT_MAX;
    return static_cast<float>(AValue);
}

inline double ToDouble(double AValue, double ABlankValue)
{
    if (AValue == ABlankValue)
        return static_cast<double>(1.70141e38f);
    if (AValue < -DBL_MAX)
        return -DBL_MAX;
    if (AValue > DBL_MAX)
        return DBL_MAX;
    return AValue;
}

// Byte: 255 is the blank. Other values are limited to 0 .. 254 (the largest
// storable class code) and rounded to the nearest integer, halves to even, so
// that a value out of range never turns into a blank node. NaN is blank.
inline std::uint8_t ToByte(double AValue)
{
    if (AValue == 255.0 || std::isnan(AValue))
        return 255;
    if (AValue <= 0)
        return 0;
    if (AValue >= 254)
        return 254;
    return static_cast<std::uint8_t>(std::nearbyint(AValue));
}

// Word: 65535 is the blank; other values are limited to 0 .. 65534.
inline std::uint16_t ToWord(double AValue)
{
    if (AValue == 65535.0 || std::isnan(AValue))
        return 65535;
    if (AValue <= 0)
        return 0;
    if (AValue >= 65534)
        return 65534;
    return static_cast<std::uint16_t>(std::nearbyint(AValue));
}

} // namespace qmgrid
