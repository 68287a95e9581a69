#pragma once
// The indicator panels of the main window's status bar: a bar along the
// bottom edge (frame rate, process memory) and the figure as text.
#include "kvColor.h"
#include "kvMemoryMonitor.h"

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
