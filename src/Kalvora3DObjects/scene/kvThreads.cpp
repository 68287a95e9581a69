/*
 * Runs worker threads through a queue with a limit on how many run at once. The manager starts
 * waiting threads in the order they were added. When one ends, its queued finished signal brings
 * control back to the creating thread, where the manager frees the slot and starts the next before
 * the client is told.
 */
#include "kvThreads.h"

#include <algorithm>

TekKalvoraThread::TekKalvoraThread() : TekKalvoraThread(nullptr, true) {}

TekKalvoraThread::TekKalvoraThread(IekKvThreadClient *AThreadClient, bool ACreateSuspended)
    : FThreadClient(AThreadClient)
{
    // The end is reported on the thread that created the thread object (the UI
    // thread), then the object frees itself.
    connect(
        this, &QThread::finished, this, [this] { DoThreadTerminate(); }, Qt::QueuedConnection);
    if (!ACreateSuspended)
        Start();
}

TekKalvoraThread::~TekKalvoraThread()
{
    // Destroying a QThread that is still running aborts the program, so the destructor blocks
    // until run() has returned.
    wait();
}

void TekKalvoraThread::Start()
{
    if (FStarted)
        return;
    // Never reset, so a thread object runs at most once and a second Start() does nothing.
    FStarted = true;
    start();
}

void TekKalvoraThread::run()
{
    Execute();
}

void TekKalvoraThread::Execute()
{
    setObjectName(QString::fromLatin1(metaObject()->className()));
}

void TekKalvoraThread::DoThreadTerminate()
{
    if (FManager)
        FManager->ThreadTerminated(this);
    if (FThreadClient)
        FThreadClient->ThreadTerminated(this);
    // Comes last because the manager and the client are both handed this object.
    deleteLater();
}

void TekKalvoraThreadLoadCache::Execute()
{
    TekKalvoraThread::Execute();
    if (FProcedureLoadCache)
        FProcedureLoadCache(false);
}

// ---------------------------------------------------------------------------

TekKalvoraThreadManager::~TekKalvoraThreadManager()
{
    // Threads never started would wait for ever: free them. Running ones are
    // waited for by their own destructor.
    for (TekKalvoraThread *t : FItems) {
        // A thread still running must not report its end to a manager that is gone.
        t->SetManager(nullptr);
        if (t->Suspended())
            delete t;
    }
}

int TekKalvoraThreadManager::Add(TekKalvoraThread *Thread)
{
    Thread->SetManager(this);
    FItems.push_back(Thread);
    const int index = int(FItems.size()) - 1;
    StartNext();
    return index;
}

void TekKalvoraThreadManager::StartNext()
{
    if (FCountRunning >= FCountRunningMax)
        return;
    for (TekKalvoraThread *t : FItems) {
        if (t->Suspended()) {
            ++FCountRunning;
            t->Start();
            return;
        }
    }
}

void TekKalvoraThreadManager::ThreadTerminated(TekKalvoraThread *Thread)
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Thread), FItems.end());
    // Must come before StartNext(), which starts nothing while the count is at the maximum.
    --FCountRunning;
    if (OnCountChange)
        OnCountChange(this);
    StartNext();
}

TekKalvoraThreadManager *KalvoraThreadManager()
{
    static TekKalvoraThreadManager manager;
    return &manager;
}
