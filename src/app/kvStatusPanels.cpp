#include "kvStatusPanels.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

int StatusBarLength(int APanelWidth, double ARatio)
{
    return int(std::lround((APanelWidth - 6) * std::clamp(ARatio, 0.0, 1.0)));
}

void TKvIndicatorPanel::SetIndicator(double ARatio, TColor AColor, const QString &AText)
{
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

TKvMonitorBar::TKvMonitorBar(QWidget *AParent) : QWidget(AParent)
{
    setMinimumSize(120, 15);
}

void TKvMonitorBar::SetFraction(double AFraction, TColor AColor)
{
    FFraction = std::isfinite(AFraction) ? std::clamp(AFraction, 0.0, 1.0) : 0.0;
    FColor = AColor;
    update();
}

void TKvMonitorBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int y = height() / 2;
    p.setPen(QPen(QColor(0xE6, 0xE6, 0xE6), 9, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(5, y, width() - 5, y);
    const int length = int(std::lround((width() - 10) * FFraction));
    if (length > 0) {
        p.setPen(QPen(kv::toQColor(FColor), 9, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(5, y, 5 + length, y);
    }
}
