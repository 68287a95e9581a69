#pragma once
// The indicator panels of the main window's status bar: a bar along the
// bottom edge (frame rate, process memory) and the figure as text.
#include "kvColor.h"

#include <QLabel>

// Length in pixels of an indicator bar in a panel of that width (ratio 0..1).
int StatusBarLength(int APanelWidth, double ARatio);

class TKvIndicatorPanel : public QLabel
{
    Q_OBJECT
public:
    explicit TKvIndicatorPanel(QWidget *AParent = nullptr) : QLabel(AParent) {}
    double Ratio() const { return FRatio; }
    TColor BarColor() const { return FColor; }
    // Ratio is clamped to 0..1.
    void SetIndicator(double ARatio, TColor AColor, const QString &AText);

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    double FRatio = 0;
    TColor FColor = 0;
};

// The bar of a monitor window: a grey full-length line, then the fraction in
// the colour, both 9 pixels wide along the middle.
class TKvMonitorBar : public QWidget
{
    Q_OBJECT
public:
    explicit TKvMonitorBar(QWidget *AParent = nullptr);
    void SetFraction(double AFraction, TColor AColor);
    double Fraction() const { return FFraction; }

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    double FFraction = 0;
    TColor FColor = 0;
};
