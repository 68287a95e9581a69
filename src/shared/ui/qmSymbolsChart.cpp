/*
 * Draws a symbol legend by hand in a chart stripped of its title, axes and built-in legend.
 * SetSymbols() and SetLegendFields() end in UpdateLegend(), which fits the height to the list and
 * repaints; the after-draw handler then calls DrawLegend().
 */
#include "qmSymbolsChart.h"

#include <QPainter>

TqmSymbolsChart::TqmSymbolsChart(QWidget *owner) : TqmCustomChart(owner)
{
    legend->setVisible(false);
    setInteractions(QCP::Interactions());
    if (Title()) {
        Title()->setText(QStringLiteral(" "));
        Title()->setVisible(false);
        plotLayout()->take(Title());
        plotLayout()->simplify();
    }
    for (QCPAxis *axis : AllAxes())
        axis->setVisible(false);
    if (axisRect()) {
        axisRect()->setBackground(Qt::NoBrush);
        axisRect()->setAutoMargins(QCP::msNone);
        axisRect()->setMargins(QMargins(5, 2, 5, 1));
    }
    resize(100, 200);
    SetOnAfterDraw([this](TqmCustomChart *, QPainter *canvas) { DrawLegend(canvas); });
}

void TqmSymbolsChart::SetSymbols(TqmSymbols *symbols)
{
    FSymbols = symbols;
    UpdateLegend();
}

void TqmSymbolsChart::SetLegendFields(TqmSymbolFieldTypes fields)
{
    FLegendFields = fields;
    UpdateLegend();
}

void TqmSymbolsChart::UpdateLegend()
{
    if (!FSymbols)
        return;
    const int h = (FSymbols->Count() + 1) * FLineSpacing;
    // The minimum left by the last setFixedHeight() would keep resize() from shrinking the widget
    // for a shorter list.
    setMinimumHeight(0);
    resize(width(), h);
    setFixedHeight(h);
    Repaint();
}

void TqmSymbolsChart::DrawLegend(QPainter *canvas)
{
    if (!FSymbols)
        return;
    canvas->save();
    canvas->setFont(font());
    const QColor textColor(Qt::black);
    for (int i = 0; i < FSymbols->Count(); ++i) {
        const TqmSymbol *s = FSymbols->Items(i);
        const int y = 8 + i * FLineSpacing;
        // Both corners are inclusive: at spacing 15 the second box covers y = 23 to 34, 12 pixels
        // high, with 3 pixels free before the next one at 38.
        canvas->fillRect(QRect(QPoint(5, y), QPoint(29, y + FLineSpacing - 3 - 1)), kv::toQColor(s->Color()));
        const QString text = s->GetLegendText(FLegendFields);
        if (!text.isEmpty()) {
            canvas->setPen(textColor);
            canvas->drawText(QRect(35, y, 10000, FLineSpacing + 4), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             text);
        }
    }
    canvas->restore();
}
