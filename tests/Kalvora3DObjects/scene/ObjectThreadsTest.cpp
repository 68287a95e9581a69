// Worker threads of scene objects and their queue.
#include "SceneObjectFixtures.h"

#include "kvThreads.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <condition_variable>

using namespace scenetest;

namespace {

// Runs until released.
class GateThread : public TekKalvoraThread
{
public:
    // The thread keeps a reference to the test's counter, not its value, so the counter has to
    // outlive the running thread.
    explicit GateThread(std::atomic<int> &AReleased, int AIndex)
        : TekKalvoraThread(nullptr, true), FReleased(AReleased), FIndex(AIndex)
    {
    }

protected:
    void Execute() override
    {
        TekKalvoraThread::Execute();
        // The gate opens when the counter passes the index. With released at 1, thread 0 leaves
        // the loop while thread 1 still sees 1 <= 1 and stays.
        while (FReleased.load() <= FIndex)
            QThread::msleep(1);
    }

private:
    std::atomic<int> &FReleased;
    int FIndex;
};

bool WaitFor(const std::function<bool()> &ACondition)
{
    QElapsedTimer t;
    t.start();
    // Events are processed while waiting because results reach the main thread through its event
    // loop; a plain sleep here would run into the ten second limit.
    while (!ACondition() && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more after the loop, so a condition met by the last round of events still counts
    // at the time limit.
    return ACondition();
}

TEST(ObjectThreads, AtMostTenRunAndTheQueueMovesOn)
{
    TekKalvoraThreadManager manager;
    std::atomic<int> released{0};
    int changes = 0;
    manager.OnCountChange = [&](TekKalvoraThreadManager *) { ++changes; };
    std::vector<GateThread *> threads;
    // Two more threads than may run: indexes 0 to 9 start on being added, 10 and 11 wait in the
    // queue.
    for (int i = 0; i < 12; ++i) {
        threads.push_back(new GateThread(released, i));
        manager.Add(threads.back());
    }
    EXPECT_EQ(manager.CountRunning(), 10);
    EXPECT_EQ(manager.Count(), 12);
    EXPECT_TRUE(threads[10]->Suspended());
    EXPECT_FALSE(threads[9]->Suspended());

    released = 1; // the first ends: the eleventh starts
    ASSERT_TRUE(WaitFor([&] { return changes == 1; }));
    EXPECT_EQ(manager.CountRunning(), 10);
    EXPECT_EQ(manager.Count(), 11);
    EXPECT_FALSE(threads[10]->Suspended());
    EXPECT_TRUE(threads[11]->Suspended());

    released = 2;
    ASSERT_TRUE(WaitFor([&] { return changes == 2; }));
    EXPECT_FALSE(threads[11]->Suspended());

    // Greater than every index from 0 to 11, so the ten threads still there all end.
    released = 100;
    ASSERT_TRUE(WaitFor([&] { return manager.Count() == 0; }));
    EXPECT_EQ(manager.CountRunning(), 0);
    // One call for each ended thread. The twelve calls to Add raised none, or the waits for 1 and
    // 2 above would have failed.
    EXPECT_EQ(changes, 12);
}

class LoadingObject : public TestObject
{
public:
    using TestObject::TestObject;
    void AfterLoadObject() override
    {
        ++AfterLoads;
        OnUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    int AfterLoads = 0;
    bool OnUiThread = false;
};

TEST(ObjectThreads, CacheLoadThreadEndsWithAfterLoadObject)
{
    TekKalvoraThreadManager manager;
    LoadingObject o(nullptr);
    std::atomic<bool> loaded{false};
    // Starts as true so that the false expected later can come only from the callback.
    std::atomic<bool> progressAsked{true};
    auto *t = new TekKalvoraThreadLoadCache(&o, true);
    t->SetProcedureLoadCache([&](bool AShowProgress) {
        progressAsked = AShowProgress;
        loaded = true;
    });
    o.IncThreadCount();
    manager.Add(t);
    ASSERT_TRUE(WaitFor([&] { return o.AfterLoads == 1; }));
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(progressAsked);
    EXPECT_TRUE(o.OnUiThread);
    EXPECT_EQ(o.ThreadCount(), 0);
    QCoreApplication::processEvents(); // the thread object frees itself
    EXPECT_EQ(o.AfterLoads, 1);
}

TEST(ObjectThreads, UnstartedThreadsAreFreedWithTheManager)
{
    std::atomic<int> released{0};
    auto manager = std::make_unique<TekKalvoraThreadManager>();
    // With no running slot the thread stays in the queue. A started one would loop for good, since
    // released stays 0.
    manager->SetCountRunningMax(0);
    manager->Add(new GateThread(released, 0));
    EXPECT_EQ(manager->CountRunning(), 0);
    manager.reset(); // no leak reported by the sanitizer build
}

} // namespace
