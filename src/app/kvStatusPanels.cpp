/*
 * Turns a ratio into a bar and paints it under the panel's text; SetIndicator stores the values
 * that the queued repaint reads.
 */
#include "kvStatusPanels.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

int StatusBarLength(int APanelWidth, double ARatio)
{
    // Width 106 and ratio 0.5 give a bar of 50 pixels.
    return int(std::lround((APanelWidth - 6) * std::clamp(ARatio, 0.0, 1.0)));
}

void TKvIndicatorPanel::SetIndicator(double ARatio, TColor AColor, const QString &AText)
{
    // std::clamp lets NaN through, so non-finite ratios become 0 first.
    FRatio = std::isfinite(ARatio) ? std::clamp(ARatio, 0.0, 1.0) : 0.0;
    FColor = AColor;
    setText(AText);
    update();
}

void TKvIndicatorPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, palette().button());
    const int length = StatusBarLength(r.width(), FRatio);
    p.setPen(QPen(kv::toQColor(FColor), 3));
    p.drawLine(r.left() + 1, r.bottom() - 2, r.left() + 1 + length, r.bottom() - 2);
    p.setPen(palette().windowText().color());
    p.setBrush(Qt::NoBrush);
    p.drawText(r.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text());
}
