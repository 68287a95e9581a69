#pragma once
// Colour of a value, or of a grid at a map position, whether the grid is
// coloured by a colour scale, a symbol list or one plain colour. The factories
// read the grid and the scale or list; they own neither.
#include <kvColor.h>

class TGrid;
class TqmColorScale;
class TqmSymbols;

class TqmGridColorFactory
{
public:
    explicit TqmGridColorFactory(TGrid *AGrid) : FGrid(AGrid) {}
    virtual ~TqmGridColorFactory() = default;

    virtual TColor GetColor(double AValue) const = 0;
    // The colour of the grid at a position; 0 (black) where no value is found.
    virtual TColor GetColor(double AX, double AY) const = 0;

    TGrid *Grid() const { return FGrid; }

protected:
    TGrid *FGrid;
};

class TqmGridColorFactorySingle : public TqmGridColorFactory
{
public:
    TqmGridColorFactorySingle(TGrid *AGrid, TColor AColor);
    TColor GetColor(double AValue) const override;
    TColor GetColor(double AX, double AY) const override;

private:
    TColor FColor;
};

class TqmGridColorFactoryScale : public TqmGridColorFactory
{
public:
    TqmGridColorFactoryScale(TGrid *AGrid, const TqmColorScale *AColorScale);
    TColor GetColor(double AValue) const override;
    // Interpolated value at the position; where there is none, the nearest
    // non-blank node on the four axis directions within 3 nodes.
    TColor GetColor(double AX, double AY) const override;

private:
    const TqmColorScale *FColorScale;
};

class TqmGridColorFactorySymbols : public TqmGridColorFactory
{
public:
    TqmGridColorFactorySymbols(TGrid *AGrid, const TqmSymbols *ASymbols);
    // The colour of the symbol of the rounded value (white when none).
    TColor GetColor(double AValue) const override;
    // The containing node's class, never blended.
    TColor GetColor(double AX, double AY) const override;

private:
    const TqmSymbols *FSymbols;
};
