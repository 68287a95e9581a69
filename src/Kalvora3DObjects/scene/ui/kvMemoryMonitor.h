#pragma once
// The memory monitor window and the bar its figures are drawn with: a tool
// window refreshed by its owner's status timer from the figures of the
// program-wide object. Closing it frees it.
#include "kvColor.h"

#include <QDialog>
#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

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

class TfKalvoraMemoryMonitor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraMemoryMonitor(QWidget *AParent = nullptr);
    ~TfKalvoraMemoryMonitor() override;
    void UpdateInfo();
    std::function<void(QWidget *Sender)> OnBeforeClose;

    QLabel *lTotalVirtual = nullptr;
    QLabel *lAvailVirtual = nullptr;
    QLabel *lWorkingSet = nullptr;
    QLabel *lTotalPhys = nullptr;
    QLabel *lAvailPhys = nullptr;
    QLabel *lTotalPageFile = nullptr;
    QLabel *lAvailPageFile = nullptr;
    TKvMonitorBar *ProcessBar = nullptr;
    TKvMonitorBar *SystemBar = nullptr;
    QGroupBox *gbProcess = nullptr;
    // "Trim": asks the system to take back the memory the process holds
    // unused, then gives the focus back to the process group.
    QPushButton *bTrim = nullptr;
    void bTrimClick();

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
};
