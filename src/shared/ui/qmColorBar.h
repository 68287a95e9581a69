#pragma once
// A colour scale drawn as a strip along a value axis: every pixel line of the
// plotting area takes the colour of the value under it, so a logarithmic axis
// spreads the colours logarithmically. Upright (value axis on the left, the
// scale's name along the left edge) or lying (value axis at the bottom).
#include "qmCustomChart.h"

class TqmColorScale;

class TqmColorBar : public TqmCustomChart
{
    Q_OBJECT
public:
    explicit TqmColorBar(QWidget *owner = nullptr);
    ~TqmColorBar() override;

    TqmColorScale *ColorScale() const { return FColorScale; }
    // Keeps the scale (not owned), sets the value axis to its first and last
    // node values (0 to 100 without nodes) and repaints.
    void SetColorScale(TqmColorScale *scale);
    // The same range setting, without repainting.
    void AdjustMinMaxToScale();
    // Range of the value axis; logarithmic when the scale is. A logarithmic
    // scale over values below 0 is refused with a message and switched to linear.
    void SetMinMaxValue(double minValue, double maxValue);

    bool ShowLabels() const { return FShowLabels; }
    // On: attaches a new empty line series (the axes then show their labels);
    // off: frees every series.
    void SetShowLabels(bool value);
    bool Vertical() const { return FVertical; }
    void SetVertical(bool value);
    bool ShowName() const { return FShowName; }
    void SetShowName(bool value);

    // The value axis (left when upright, bottom when lying) and the cross axis.
    QCPAxis *ValueAxis() const { return FVertical ? LeftAxis() : BottomAxis(); }
    QCPAxis *CrossAxis() const { return FVertical ? BottomAxis() : LeftAxis(); }
    double MinValue() const { return FMinValue; }
    double MaxValue() const { return FMaxValue; }

    // Margins in pixels around the plotting area.
    void SetPixelMargins(int left, int top, int right, int bottom);

private:
    void PaintBar(QPainter *canvas);
    // Upright bar: follow the scale's range when it moved since the last setting.
    bool SyncRangeToScale();

    TqmColorScale *FColorScale = nullptr;
    bool FShowLabels = false;
    bool FVertical = false;
    bool FShowName = true;
    double FMinValue = 0.0;
    double FMaxValue = 1.0;
};
