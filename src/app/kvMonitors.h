#pragma once
// The memory monitor and the 3D performance monitor: tool windows refreshed
// by the main window's status timer from the figures of the program-wide
// object. Closing one frees it.
#include <QDialog>

#include <functional>

class QLabel;
class QTableWidget;
class TKvMonitorBar;
class TekKvObject;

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

protected:
    void closeEvent(QCloseEvent *AEvent) override;
};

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
