#pragma once
// The memory monitor and the 3D performance monitor: tool windows refreshed
// by the main window's status timer from the figures of the program-wide
// object. Closing one frees it.
#include "kvMemoryMonitor.h"

#include <QDialog>

#include <functional>

class QLabel;
class QTableWidget;
class TKvMonitorBar;
class TekKvObject;

class TfKalvoraPerformanceMonitor : public QDialog
{
    Q_OBJECT
public:
    explicit TfKalvoraPerformanceMonitor(QWidget *AParent = nullptr);
    ~TfKalvoraPerformanceMonitor() override;
    void UpdateInfo();
    std::function<void(QWidget *Sender)> OnBeforeClose;

    QLabel *lFPS = nullptr;
    TKvMonitorBar *FPSBar = nullptr;
    QTableWidget *Grid = nullptr;

protected:
    void closeEvent(QCloseEvent *AEvent) override;

private:
    std::vector<TekKvObject *> FKvObjects;
    int FPrevN = 0;
};
