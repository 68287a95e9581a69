#pragma once
// Chart that draws the legend of a symbol list itself: one line per symbol,
// a colour box followed by the symbol's legend text.
#include "qmCustomChart.h"
#include "qmSymbols.h"

class TqmSymbolsChart : public TqmCustomChart
{
    Q_OBJECT
public:
    explicit TqmSymbolsChart(QWidget *owner = nullptr);

    // The list drawn; not owned, may be null.
    TqmSymbols *Symbols() const { return FSymbols; }
    void SetSymbols(TqmSymbols *symbols);
    TqmSymbolFieldTypes LegendFields() const { return FLegendFields; }
    void SetLegendFields(TqmSymbolFieldTypes fields);
    int LineSpacing() const { return FLineSpacing; }

    // With a list: height = (Count + 1) x line spacing, then repaint.
    void UpdateLegend();

private:
    void DrawLegend(QPainter *canvas);

    TqmSymbols *FSymbols = nullptr;
    int FLineSpacing = 15;
    TqmSymbolFieldTypes FLegendFields{TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode,
                                      TqmSymbolFieldType::sftText};
};
