#pragma once
// "Time Scale": a date axis over the steps of a time-series animation with a
// red arrow at the date of the step on screen.
#include <QWidget>

#include <functional>

class QCustomPlot;

class TfKalvoraTimeScale : public QWidget
{
    Q_OBJECT
public:
    explicit TfKalvoraTimeScale(QWidget *AOwner = nullptr);
    ~TfKalvoraTimeScale() override;

    // The date the arrow points at (days since 1899-12-30); setting repaints.
    double DateTime() const { return FDateTime; }
    void SetDateTime(double AValue);
    // The bottom axis range, in days since 1899-12-30.
    void SetMinMaxDateTime(double AStart, double AStop);
    double MinDateTime() const;
    double MaxDateTime() const;
    QCustomPlot *Chart() const { return FChart; }
    // The arrow's pixel position on the bottom axis.
    int ArrowX() const;

    // Called when the window closes (it frees itself afterwards).
    std::function<void(TfKalvoraTimeScale *Sender)> OnClosing;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    QCustomPlot *FChart;
    double FDateTime = 0;
};
