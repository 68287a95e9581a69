#pragma once
// Worker threads of scene objects and the program-wide queue that runs at most
// CountRunningMax of them at a time. A queued thread waits until the manager
// starts it; when it ends, the manager and the thread's client are told on the
// UI thread, and the thread object is freed.
#include "kvObjectInterfaces.h"

#include <QPointer>
#include <QThread>

#include <functional>
#include <vector>

class TekKvObject;
class TekKalvoraThreadManager;

class TekKalvoraThread : public QThread
{
    Q_OBJECT
public:
    // Suspended (not started), without client.
    TekKalvoraThread();
    // Started at once unless ACreateSuspended. The thread frees itself when it
    // has ended and its end has been reported.
    TekKalvoraThread(IekKvThreadClient *AThreadClient, bool ACreateSuspended);
    ~TekKalvoraThread() override;

    IekKvThreadClient *ThreadClient() const { return FThreadClient; }
    void SetThreadClient(IekKvThreadClient *Value) { FThreadClient = Value; }
    // Not started yet.
    bool Suspended() const { return !FStarted; }
    void Start();
    // The manager that queued the thread (set by TekKalvoraThreadManager::Add).
    void SetManager(TekKalvoraThreadManager *AManager) { FManager = AManager; }

protected:
    void run() override;
    // The work; subclasses call the base first.
    virtual void Execute();

private:
    void DoThreadTerminate();

    IekKvThreadClient *FThreadClient = nullptr;
    TekKalvoraThreadManager *FManager = nullptr;
    bool FStarted = false;
};

// Runs a scene object's cache-load procedure (without progress display).
class TekKalvoraThreadLoadCache : public TekKalvoraThread
{
    Q_OBJECT
public:
    using TProcedureLoadCache = std::function<void(bool AShowProgress)>;
    using TekKalvoraThread::TekKalvoraThread;

    TProcedureLoadCache ProcedureLoadCache() const { return FProcedureLoadCache; }
    void SetProcedureLoadCache(TProcedureLoadCache Value) { FProcedureLoadCache = std::move(Value); }

protected:
    void Execute() override;

private:
    TProcedureLoadCache FProcedureLoadCache;
};

class TekKalvoraThreadManager
{
public:
    TekKalvoraThreadManager() = default;
    ~TekKalvoraThreadManager();

    int Count() const { return int(FItems.size()); }
    TekKalvoraThread *GetItem(int Index) const { return FItems.at(size_t(Index)); }
    int CountRunning() const { return FCountRunning; }
    void SetCountRunning(int Value) { FCountRunning = Value; }
    int CountRunningMax() const { return FCountRunningMax; }
    void SetCountRunningMax(int Value) { FCountRunningMax = Value; }
    std::function<void(TekKalvoraThreadManager *Sender)> OnCountChange;

    int Add(TekKalvoraThread *Thread);
    void ThreadTerminated(TekKalvoraThread *Thread);
    void StartNext();

private:
    std::vector<TekKalvoraThread *> FItems; // queued and running; not owned
    int FCountRunning = 0;
    int FCountRunningMax = 10;
};

// The program's thread manager.
TekKalvoraThreadManager *KalvoraThreadManager();
