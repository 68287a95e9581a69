#pragma once
// Host and port checks with a cache: can a host name be resolved (IPv4), and
// does a TCP port of it accept connections? Each stage runs its blocking call
// in a worker thread and is waited for at most `Timeout` ms (polled every
// 50 ms); an entry is checked at most once a minute unless forced.
//
// Failures are results, not errors: "Could not locate host: <name>" and
// "Could not open port: <port>". Names under the reserved top-level domain
// "invalid" never resolve and are not looked up.
//
// Threads: the cache may be used from several threads at once; finding or
// adding entries and running an entry's check are serialised. A worker gets
// copies of its inputs and hands its results over through a record it shares
// with the waiting caller; a worker abandoned after a time-out finishes its
// call and frees what it holds unseen.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TqmHostInfo;

// Base of the two workers: runs Execute in a thread of its own, marks itself
// finished as its last act and lives until both the thread and the waiting
// caller have let go of it.
class TqmHostInfoThread : public std::enable_shared_from_this<TqmHostInfoThread>
{
public:
    virtual ~TqmHostInfoThread() = default;

    // The entry the worker checks for (identification only; never touched by
    // the worker).
    const TqmHostInfo *HostInfo() const { return FHostInfo; }
    bool Finished() const { return FFinished.load(std::memory_order_acquire); }
    // Results: read only after Finished() returned true.
    QString ErrorMsg() const { return FErrorMsg; }
    std::uint32_t Address() const { return FAddress; }

    void Start();
    // Waits until finished or until ATimeoutMs have passed, re-testing every
    // 50 ms; true when finished.
    bool WaitFor(std::uint32_t ATimeoutMs);

protected:
    explicit TqmHostInfoThread(const TqmHostInfo *AHostInfo) : FHostInfo(AHostInfo) {}
    virtual void Execute() = 0;

    const TqmHostInfo *FHostInfo;
    std::uint32_t FAddress = 0xFFFFFFFFu; // IPv4, network byte order
    QString FErrorMsg;

private:
    void run();
    std::atomic<bool> FFinished{false};
    std::mutex FMutex;
    std::condition_variable FDone;
};

class TqmHostInfoHostThread : public TqmHostInfoThread
{
public:
    static std::shared_ptr<TqmHostInfoHostThread> Create(const TqmHostInfo *AHostInfo, const QString &AHostName);
    bool HostOnline() const { return FHostOnline; }

protected:
    using TqmHostInfoThread::TqmHostInfoThread;
    void Execute() override;

private:
    QString FHostName;
    bool FHostOnline = false;
};

class TqmHostInfoPortThread : public TqmHostInfoThread
{
public:
    static std::shared_ptr<TqmHostInfoPortThread> Create(const TqmHostInfo *AHostInfo, std::uint32_t AAddress,
                                                         int APort, std::uint32_t ATimeoutMs);
    bool PortOpen() const { return FPortOpen; }

protected:
    using TqmHostInfoThread::TqmHostInfoThread;
    void Execute() override;

private:
    int FPort = 0;
    std::uint32_t FConnectTimeoutMs = 0;
    bool FPortOpen = false;
};

class TqmHostInfo
{
public:
    TqmHostInfo();
    ~TqmHostInfo();
    TqmHostInfo(const TqmHostInfo &) = delete;
    TqmHostInfo &operator=(const TqmHostInfo &) = delete;

    QString HostName() const;
    void SetHostName(const QString &AValue); // marks the entry unchecked
    int Port() const;
    void SetPort(int AValue); // marks the entry unchecked
    std::uint32_t Timeout() const;
    void SetTimeout(std::uint32_t AValue);

    // Each read first checks when the last check is more than 60000 ms old
    // (or there was none).
    bool HostOnline();
    bool PortOpen();
    QString ErrorMsg();
    // The three results together, checked first when due (or forced).
    void GetResults(bool AForce, bool &AHostOnline, bool &APortOpen, QString &AErrorMsg);

    void ResetUpdateTick();
    // The tick count at which the last check began; 0 before the first.
    std::uint32_t UpdateTick() const;
    void CheckHost();

    // Name (Windows-1252 text) to IPv4 address in network order; dotted
    // addresses without lookup. False for the empty name, names under
    // "invalid", unknown names and 255.255.255.255.
    static bool ResolveAddress(const QByteArray &AHostname, std::uint32_t &AAddress);
    // TCP connect to the address and port; the socket is closed after the
    // attempt. AConnectTimeoutMs bounds the attempt (0 = the system's own).
    static bool ResolvePort(std::uint32_t AAddress, int APort, std::uint32_t AConnectTimeoutMs = 0);

private:
    void checkHostLocked();
    bool checkDueLocked() const;

    mutable std::recursive_mutex FMutex;
    QString FHostName;
    int FPort = 0;
    std::uint32_t FTimeout = 5000;
    bool FHostOnline = false;
    bool FPortOpen = false;
    std::uint32_t FUpdateTick = 0;
    bool FChecked = false;
    QString FErrorMsg;
};

class TqmHostInfos
{
public:
    TqmHostInfos();
    ~TqmHostInfos();
    TqmHostInfos(const TqmHostInfos &) = delete;
    TqmHostInfos &operator=(const TqmHostInfos &) = delete;

    int Timeout() const { return FTimeout.load(); }
    void SetTimeout(int AValue) { FTimeout = AValue; }
    bool Enabled() const { return FEnabled.load(); }
    void SetEnabled(bool AValue) { FEnabled = AValue; }

    int Count() const;
    // Takes the entry over; returns its index.
    int Add(TqmHostInfo *AHostInfo);
    TqmHostInfo *GetItem(int Index) const;
    // Host name equal without regard to ASCII case, port equal; nullptr when none.
    TqmHostInfo *FindHostInfo(const QString &AHostName, int APort) const;

    void ValidateHost(const QString &AHostname, int APort, QString &AErrorMsg, bool &AHostOnline, bool &APortOpen,
                      bool AForceValidate);
    void ValidateHost(const QString &AHostname, QString &AErrorMsg, bool &AHostOnline);

private:
    TqmHostInfo *findLocked(const QString &AHostName, int APort) const;

    mutable std::mutex FMutex;
    std::vector<std::unique_ptr<TqmHostInfo>> FItems;
    std::atomic<int> FTimeout{5000};
    std::atomic<bool> FEnabled{true};
};
