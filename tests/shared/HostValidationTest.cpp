// Host and port checks against a listener this test opens on 127.0.0.1, a
// port it has just closed, and names under the reserved "invalid" domain
// (never looked up). No traffic leaves the machine.
#include "qmHostValidation.h"

#include "kvErrors.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

quint16 closedPort()
{
    QTcpServer s;
    EXPECT_TRUE(s.listen(QHostAddress::LocalHost, 0));
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

struct Result
{
    QString error;
    bool online = false;
    bool open = false;
};

Result validate(TqmHostInfos &cache, const QString &host, int port, bool force = false)
{
    Result r;
    r.online = r.open = true; // must be reset by the call
    cache.ValidateHost(host, port, r.error, r.online, r.open, force);
    return r;
}

} // namespace

TEST(HostValidationTest, OpenClosedAndUnknown)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const int open = server.serverPort();
    const int closed = closedPort();

    // A time-out far above what the checks take, however busy the machine:
    // a check that waited one out shows.
    constexpr int kTimeoutMs = 30000;
    TqmHostInfos cache;
    cache.SetTimeout(kTimeoutMs);
    QElapsedTimer timer;
    timer.start();

    Result r = validate(cache, "127.0.0.1", open);
    EXPECT_TRUE(r.online);
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.error, "");

    r = validate(cache, "127.0.0.1", closed);
    EXPECT_TRUE(r.online);
    EXPECT_FALSE(r.open);
    EXPECT_EQ(r.error, QStringLiteral("Could not open port: %1").arg(closed));

    r = validate(cache, "kalvora-test.invalid", open);
    EXPECT_FALSE(r.online);
    EXPECT_FALSE(r.open);
    EXPECT_EQ(r.error, "Could not locate host: kalvora-test.invalid");

    r = validate(cache, "", 0);
    EXPECT_FALSE(r.online);
    EXPECT_EQ(r.error, "Could not locate host: ");

    // Port 0: the lookup only.
    bool online = false;
    QString error = "x";
    cache.ValidateHost("127.0.0.1", error, online);
    EXPECT_TRUE(online);
    EXPECT_EQ(error, "");

    EXPECT_LT(timer.elapsed(), kTimeoutMs); // none waited out a time-out
}

TEST(HostValidationTest, ResultsAreCachedUntilForced)
{
    auto server = std::make_unique<QTcpServer>();
    ASSERT_TRUE(server->listen(QHostAddress::LocalHost, 0));
    const int port = server->serverPort();
    TqmHostInfos cache;
    EXPECT_TRUE(validate(cache, "127.0.0.1", port).open);
    server.reset();                                       // the port closes
    EXPECT_TRUE(validate(cache, "127.0.0.1", port).open); // within the minute: no new check
    EXPECT_FALSE(validate(cache, "127.0.0.1", port, true).open);
    EXPECT_EQ(cache.Count(), 1);

    // Letter case shares an entry; another port makes another.
    validate(cache, "Test.INVALID", 1);
    validate(cache, "test.invalid", 1);
    validate(cache, "test.invalid", 2);
    EXPECT_EQ(cache.Count(), 3);
    ASSERT_NE(cache.FindHostInfo("TEST.invalid", 2), nullptr);
    EXPECT_EQ(cache.FindHostInfo("test.invalid", 3), nullptr);
    EXPECT_THROW(cache.GetItem(3), EListError);

    // An entry that changes its port is checked again at the next read.
    TqmHostInfo *entry = cache.GetItem(0);
    entry->SetPort(closedPort());
    EXPECT_TRUE(entry->HostOnline());
    EXPECT_FALSE(entry->PortOpen());
}

TEST(HostValidationTest, DisabledCacheAnswersReachableWithoutChecking)
{
    TqmHostInfos cache;
    cache.SetEnabled(false);
    const Result r = validate(cache, "nothing.invalid", 5);
    EXPECT_TRUE(r.online);
    EXPECT_TRUE(r.open);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(cache.Count(), 0);
}

TEST(HostValidationTest, AddressResolution)
{
    std::uint32_t a = 0;
    EXPECT_TRUE(TqmHostInfo::ResolveAddress("127.0.0.1", a));
    EXPECT_EQ(a, htonl(0x7F000001u));
    EXPECT_FALSE(TqmHostInfo::ResolveAddress("255.255.255.255", a));
    EXPECT_FALSE(TqmHostInfo::ResolveAddress("", a));
    EXPECT_EQ(a, 0xFFFFFFFFu);
    EXPECT_FALSE(TqmHostInfo::ResolveAddress("a.b.invalid.", a));
    EXPECT_FALSE(TqmHostInfo::ResolvePort(htonl(0x7F000001u), 0));
}

TEST(HostValidationTest, ChecksFromManyThreadsAreSerialised)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    const int port = server.serverPort();
    TqmHostInfos cache;
    std::vector<std::thread> threads;
    std::atomic<int> openCount{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            QString err;
            bool online = false, open = false;
            cache.ValidateHost("127.0.0.1", port, err, online, open, i % 3 == 0);
            if (open)
                ++openCount;
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(openCount.load(), 8);
    EXPECT_EQ(cache.Count(), 1);
}

namespace {

// A worker whose call lasts until the test lets it end, so the caller's wait
// can only end by its time-out.
class SlowWorker : public TqmHostInfoThread
{
public:
    SlowWorker(std::atomic<bool> *done, std::atomic<bool> *release)
        : TqmHostInfoThread(nullptr), FDoneFlag(done), FRelease(release)
    {
    }
    ~SlowWorker() override { FDoneFlag->store(true); }

protected:
    void Execute() override
    {
        while (!FRelease->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        FErrorMsg = "late";
    }

private:
    std::atomic<bool> *FDoneFlag;
    std::atomic<bool> *FRelease;
};

} // namespace

TEST(HostValidationTest, AbandonedWorkerEndsOnItsOwn)
{
    std::atomic<bool> freed{false};
    std::atomic<bool> release{false};
    {
        auto worker = std::make_shared<SlowWorker>(&freed, &release);
        worker->Start();
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(worker->WaitFor(100)); // time-out: the caller stops waiting
        EXPECT_GE(t.elapsed(), 95);
    } // the caller lets go; the worker still runs
    EXPECT_FALSE(freed.load());
    release = true;
    for (int i = 0; i < 6000 && !freed.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(freed.load()); // and frees itself when its call returns
}
