/*
 * Turns a value or a map position into a colour. The position overloads of the scale and symbol
 * classes read the grid first, fall back to a nearby node when the result is blank, and pass the
 * number found to their value overload. The single-colour class ignores its arguments and needs no
 * grid.
 */
#include "qmGridColorFactory.h"

#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmSymbols.h"

#include <cmath>

TqmGridColorFactorySingle::TqmGridColorFactorySingle(TGrid *AGrid, TColor AColor)
    : TqmGridColorFactory(AGrid), FColor(AColor)
{
}

TColor TqmGridColorFactorySingle::GetColor(double) const
{
    return FColor;
}

TColor TqmGridColorFactorySingle::GetColor(double, double) const
{
    return FColor;
}

TqmGridColorFactoryScale::TqmGridColorFactoryScale(TGrid *AGrid, const TqmColorScale *AColorScale)
    : TqmGridColorFactory(AGrid), FColorScale(AColorScale)
{
}

TColor TqmGridColorFactoryScale::GetColor(double AValue) const
{
    return FColorScale ? FColorScale->GetColor(AValue) : clBlack;
}

TColor TqmGridColorFactoryScale::GetColor(double AX, double AY) const
{
    if (!FGrid)
        return clBlack;
    const double v = FGrid->GetValueAt(AX, AY, 0.0, true);
    if (!FGrid->IsBlankValue(v))
        return GetColor(v);
    const double near = FGrid->GetClosestValue(FGrid->GetValueColumn(AX), FGrid->GetValueRow(AY), 3);
    if (!FGrid->IsBlankValue(near))
        return GetColor(near);
    return clBlack;
}

TqmGridColorFactorySymbols::TqmGridColorFactorySymbols(TGrid *AGrid, const TqmSymbols *ASymbols)
    : TqmGridColorFactory(AGrid), FSymbols(ASymbols)
{
}

TColor TqmGridColorFactorySymbols::GetColor(double AValue) const
{
    // White also stands for a value that rounds outside the int32 range, while a position without
    // a value gives black.
    if (!FSymbols)
        return clWhite;
    const double r = std::nearbyint(AValue);
    // Written as a negated range test so that NaN, which fails both comparisons, also ends here;
    // converting such a number to int32 would be undefined.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return clWhite;
    return FSymbols->GetColor(std::int32_t(r));
}

TColor TqmGridColorFactorySymbols::GetColor(double AX, double AY) const
{
    if (!FGrid)
        return clBlack;
    const double v = FGrid->GetValueAt(AX, AY, 0.0, false);
    if (!FGrid->IsBlankValue(v))
        return GetColor(v);
    const double near = FGrid->GetClosestValue(FGrid->GetValueColumn(AX), FGrid->GetValueRow(AY), 3);
    if (!FGrid->IsBlankValue(near))
        return GetColor(near);
    return clBlack;
}
