/*
 * Tells whether a host name resolves to an IPv4 address and whether a TCP port on it accepts a
 * connection, and remembers the answer for a minute. TqmHostInfos::ValidateHost finds or creates
 * the entry for a name and port, then asks its GetResults, which runs a new check when forced or
 * due. A check starts a detached worker for the name and, if that succeeds and a port is set, a
 * second one for the port, waiting for each no longer than the timeout. The list and each entry
 * have their own mutex; the list's is released before the check starts.
 */
#include "qmHostValidation.h"
#include "kvLog.h"

#include "kvAnsiCodec.h"
#include "kvErrors.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Milliseconds of a steady clock, unaffected by changes to the system time. Cut to 32 bits, the
// count wraps about every 49.7 days, so ticks may be compared by unsigned difference but not by
// size.
std::uint32_t tickCount()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Trailing dots and case do not matter: "Host.Invalid." matches, "notinvalid" does not.
bool underInvalidDomain(const QByteArray &name)
{
    QByteArray n = name.toLower();
    while (n.endsWith('.'))
        n.chop(1);
    return n == "invalid" || n.endsWith(".invalid");
}

} // namespace

// ---------------------------------------------------------------- workers

void TqmHostInfoThread::Start()
{
    // The thread holds a reference of its own: the worker lives until its
    // call returns, whether or not anybody still waits for it.
    std::thread([self = shared_from_this()] { self->run(); }).detach();
}

// Body of the worker thread. Both handlers are needed because an exception leaving a thread's
// function ends the whole process; here it becomes the error message.
void TqmHostInfoThread::run()
{
    try {
        Execute();
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TqmHostInfoThread"), QStringLiteral("run"));
        FErrorMsg = QString::fromUtf8(e.what());
    } catch (...) {
        LogCaught(QStringLiteral("TqmHostInfoThread"), QStringLiteral("run"));
        FErrorMsg = QStringLiteral("Unknown error");
    }
    {
        // Set under the mutex, so it cannot fall between a waiter's test and its sleep and have
        // its notification missed. The results are written before it, so a waiter that sees the
        // flag sees them complete.
        std::lock_guard<std::mutex> lock(FMutex);
        FFinished.store(true, std::memory_order_release);
    }
    FDone.notify_all();
}

// Returns false when time runs out, and the worker then goes on by itself. A timeout of 0 just
// asks whether it has finished.
bool TqmHostInfoThread::WaitFor(std::uint32_t ATimeoutMs)
{
    const auto start = std::chrono::steady_clock::now();
    const auto limit = start + std::chrono::milliseconds(ATimeoutMs);
    std::unique_lock<std::mutex> lock(FMutex);
    while (!Finished()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= limit)
            return false;
        // Sleeps in slices of at most 50 ms, the last cut to the time left: a limit of 120 ms
        // gives about 50, 50 and 20. The fixed end point keeps early wake-ups from extending the
        // wait.
        FDone.wait_for(lock, std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(50), limit - now));
    }
    return true;
}

std::shared_ptr<TqmHostInfoHostThread> TqmHostInfoHostThread::Create(const TqmHostInfo *AHostInfo,
                                                                     const QString &AHostName)
{
    // Start calls shared_from_this, so the worker must be owned by a shared_ptr from the
    // beginning. Its inputs are set before the thread exists.
    std::shared_ptr<TqmHostInfoHostThread> t(new TqmHostInfoHostThread(AHostInfo));
    t->FHostName = AHostName;
    return t;
}

void TqmHostInfoHostThread::Execute()
{
    // The failure text is set first and cleared on success, so a failed lookup needs no branch of
    // its own.
    FErrorMsg = QStringLiteral("Could not locate host: ") + FHostName;
    std::uint32_t address = 0xFFFFFFFFu;
    if (TqmHostInfo::ResolveAddress(kv::toAnsi(FHostName), address)) {
        FHostOnline = true;
        FAddress = address;
        FErrorMsg.clear();
    }
}

std::shared_ptr<TqmHostInfoPortThread>
TqmHostInfoPortThread::Create(const TqmHostInfo *AHostInfo, std::uint32_t AAddress, int APort, std::uint32_t ATimeoutMs)
{
    std::shared_ptr<TqmHostInfoPortThread> t(new TqmHostInfoPortThread(AHostInfo));
    t->FAddress = AAddress;
    t->FPort = APort;
    t->FConnectTimeoutMs = ATimeoutMs;
    return t;
}

void TqmHostInfoPortThread::Execute()
{
    FErrorMsg = QStringLiteral("Could not open port: ") + QString::number(FPort);
    if (TqmHostInfo::ResolvePort(FAddress, FPort, FConnectTimeoutMs)) {
        FPortOpen = true;
        FErrorMsg.clear();
    }
}

// ---------------------------------------------------------------- entry

TqmHostInfo::TqmHostInfo() = default;
TqmHostInfo::~TqmHostInfo() = default;

QString TqmHostInfo::HostName() const
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    return FHostName;
}

void TqmHostInfo::SetHostName(const QString &AValue)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    FHostName = AValue;
    // Makes the next query check again; until then the stored results still belong to the former
    // name.
    FChecked = false;
    FUpdateTick = 0;
}

int TqmHostInfo::Port() const
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    return FPort;
}

void TqmHostInfo::SetPort(int AValue)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    FPort = AValue;
    FChecked = false;
    FUpdateTick = 0;
}

std::uint32_t TqmHostInfo::Timeout() const
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    return FTimeout;
}

// Keeps the remembered result; the new timeout applies from the next check.
void TqmHostInfo::SetTimeout(std::uint32_t AValue)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    FTimeout = AValue;
}

void TqmHostInfo::ResetUpdateTick()
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    FUpdateTick = 0;
    FChecked = false;
}

std::uint32_t TqmHostInfo::UpdateTick() const
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    return FUpdateTick;
}

// The caller holds FMutex. The unsigned difference stays right across a wrap: from 4294967000 to
// 704 is 1000 ms. At exactly 60000 ms the result still counts as fresh.
bool TqmHostInfo::checkDueLocked() const
{
    return !FChecked || std::uint32_t(tickCount() - FUpdateTick) > 60000u;
}

// Holds the lock through the check, so a second caller waits and then gets the fresh result
// instead of starting its own, unless it forces one. The three outputs come from the same check.
void TqmHostInfo::GetResults(bool AForce, bool &AHostOnline, bool &APortOpen, QString &AErrorMsg)
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    if (AForce || checkDueLocked())
        checkHostLocked();
    AHostOnline = FHostOnline;
    APortOpen = FPortOpen;
    AErrorMsg = FErrorMsg;
}

// May run a whole check when the result is due, and so block for up to about twice the timeout.
bool TqmHostInfo::HostOnline()
{
    bool online, open;
    QString err;
    GetResults(false, online, open, err);
    return online;
}

bool TqmHostInfo::PortOpen()
{
    bool online, open;
    QString err;
    GetResults(false, online, open, err);
    return open;
}

QString TqmHostInfo::ErrorMsg()
{
    bool online, open;
    QString err;
    GetResults(false, online, open, err);
    return err;
}

void TqmHostInfo::CheckHost()
{
    std::lock_guard<std::recursive_mutex> lock(FMutex);
    checkHostLocked();
}

void TqmHostInfo::checkHostLocked()
{
    // Stamped before the work, so the minute runs from the start of the check, and a failed check
    // is remembered like a successful one.
    FUpdateTick = tickCount();
    FChecked = true;
    FHostOnline = false;
    FPortOpen = false;
    std::uint32_t address = 0xFFFFFFFFu;
    try {
        auto host = TqmHostInfoHostThread::Create(this, FHostName);
        host->Start();
        // The worker's results are read only once it has finished; after a timeout it may still be
        // writing them, so the message is built here.
        if (host->WaitFor(FTimeout)) {
            FHostOnline = host->HostOnline();
            FErrorMsg = host->ErrorMsg();
            address = host->Address();
        } else {
            FErrorMsg = QStringLiteral("Could not locate host: ") + FHostName;
        }
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TqmHostInfo"), QStringLiteral("checkHostLocked"));
        return;
    }
    // Port 0 means that just the name is of interest, and the online result stands by itself.
    if (!FHostOnline || FPort == 0)
        return;
    try {
        auto port = TqmHostInfoPortThread::Create(this, address, FPort, FTimeout);
        port->Start();
        if (port->WaitFor(FTimeout)) {
            FPortOpen = port->PortOpen();
            FErrorMsg = port->ErrorMsg();
        } else {
            FErrorMsg = QStringLiteral("Could not open port: ") + QString::number(FPort);
        }
    } catch (const std::exception &) {
        LogCaught(QStringLiteral("TqmHostInfo"), QStringLiteral("checkHostLocked"));
    }
}

// Gives the first IPv4 address in network byte order. All bits set means "none", so the broadcast
// address counts as not found.
bool TqmHostInfo::ResolveAddress(const QByteArray &AHostname, std::uint32_t &AAddress)
{
    AAddress = 0xFFFFFFFFu;
    // A zero byte inside the name would end the C string early, and a shorter name would be looked
    // up.
    if (AHostname.isEmpty() || AHostname.contains('\0'))
        return false;
    in_addr dotted{};
    // Numeric addresses are converted directly, without asking the resolver.
    if (inet_aton(AHostname.constData(), &dotted) != 0) {
        AAddress = dotted.s_addr;
        return AAddress != 0xFFFFFFFFu;
    }
    // The invalid domain is reserved for names that do not exist, so the answer is known without a
    // query, even where a resolver answers for unknown names.
    if (underInvalidDomain(AHostname))
        return false;
    addrinfo hints{};
    // Restricted to IPv4 because the address is kept in 32 bits.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    if (getaddrinfo(AHostname.constData(), nullptr, &hints, &result) != 0 || !result)
        return false;
    for (addrinfo *ai = result; ai; ai = ai->ai_next)
        if (ai->ai_family == AF_INET && ai->ai_addr) {
            AAddress = reinterpret_cast<const sockaddr_in *>(ai->ai_addr)->sin_addr.s_addr;
            break;
        }
    freeaddrinfo(result);
    return AAddress != 0xFFFFFFFFu;
}

bool TqmHostInfo::ResolvePort(std::uint32_t AAddress, int APort, std::uint32_t AConnectTimeoutMs)
{
    // The port is cut to 16 bits below; without this test 65616 would be tried as port 80.
    if (APort <= 0 || APort > 65535)
        return false;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0)
        return false;
    // With 0 no limit is set, and the system's own connect timeout applies.
    if (AConnectTimeoutMs > 0) {
        // Bounds how long the blocking connect may take (and so the life of
        // an abandoned worker).
        timeval tv{};
        // 2500 ms becomes 2 s and 500000 microseconds.
        tv.tv_sec = AConnectTimeoutMs / 1000;
        tv.tv_usec = (AConnectTimeoutMs % 1000) * 1000;
        setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(APort));
    // Already in network byte order, unlike the port, so it is not converted.
    addr.sin_addr.s_addr = AAddress;
    // An accepted connection is the whole test; no data is sent.
    const bool ok = ::connect(s, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    ::close(s);
    return ok;
}

// ---------------------------------------------------------------- cache

TqmHostInfos::TqmHostInfos() = default;
TqmHostInfos::~TqmHostInfos() = default;

int TqmHostInfos::Count() const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return int(FItems.size());
}

// The list takes ownership of the pointer and returns its index. Duplicates are not looked for; a
// search finds the earliest entry.
int TqmHostInfos::Add(TqmHostInfo *AHostInfo)
{
    std::lock_guard<std::mutex> lock(FMutex);
    FItems.emplace_back(AHostInfo);
    return int(FItems.size()) - 1;
}

// The entry still belongs to the list, so the caller must not delete it.
TqmHostInfo *TqmHostInfos::GetItem(int Index) const
{
    std::lock_guard<std::mutex> lock(FMutex);
    if (Index < 0 || Index >= int(FItems.size()))
        throw EListError::IndexOutOfBounds(Index);
    return FItems[size_t(Index)].get();
}

// The caller holds the list's mutex, and Port and HostName lock the entry in turn. This order,
// list before entry, must be kept everywhere to avoid a deadlock. One name with ports 0 and 80
// makes two entries.
TqmHostInfo *TqmHostInfos::findLocked(const QString &AHostName, int APort) const
{
    for (const auto &h : FItems)
        if (h->Port() == APort && h->HostName().compare(AHostName, Qt::CaseInsensitive) == 0)
            return h.get();
    return nullptr;
}

TqmHostInfo *TqmHostInfos::FindHostInfo(const QString &AHostName, int APort) const
{
    std::lock_guard<std::mutex> lock(FMutex);
    return findLocked(AHostName, APort);
}

void TqmHostInfos::ValidateHost(const QString &AHostname, int APort, QString &AErrorMsg, bool &AHostOnline,
                                bool &APortOpen, bool AForceValidate)
{
    AHostOnline = false;
    APortOpen = false;
    AErrorMsg.clear();
    // With validation disabled every host is reported online and open, and no entry is made.
    if (!Enabled()) {
        AHostOnline = true;
        APortOpen = true;
        return;
    }
    TqmHostInfo *info = nullptr;
    {
        // Search and insertion share one lock, so two threads asking for the same new host cannot
        // both add it.
        std::lock_guard<std::mutex> lock(FMutex);
        info = findLocked(AHostname, APort);
        if (!info) {
            auto created = std::make_unique<TqmHostInfo>();
            created->SetHostName(AHostname);
            created->SetPort(APort);
            // Negative timeouts become 0; converted directly, -1 would turn into 4294967295 ms.
            created->SetTimeout(std::uint32_t(std::max(0, Timeout())));
            // The entry is allocated separately, so this pointer stays good when the list grows
            // and moves its elements.
            info = created.get();
            FItems.push_back(std::move(created));
        }
    }
    try {
        bool online = false, open = false;
        QString err;
        info->GetResults(AForceValidate, online, open, err);
        AHostOnline = online;
        APortOpen = open;
        AErrorMsg = err;
    } catch (const std::exception &e) {
        LogCaught(QStringLiteral("TqmHostInfos"), QStringLiteral("ValidateHost"));
        AErrorMsg = QString::fromUtf8(e.what());
    }
}

// Checks the name alone by passing port 0, and accepts a remembered result.
void TqmHostInfos::ValidateHost(const QString &AHostname, QString &AErrorMsg, bool &AHostOnline)
{
    bool portOpen = false;
    ValidateHost(AHostname, 0, AErrorMsg, AHostOnline, portOpen, false);
}
