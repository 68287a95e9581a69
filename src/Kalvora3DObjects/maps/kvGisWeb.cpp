/*
 * Runs blocking work on a pool thread and waits for it in a local event loop that ends when the
 * work finishes or the deadline passes. The state both sides use is owned jointly, so work that
 * ends late still has a place to report to.
 */
#include "kvGisWeb.h"

#include <cpl_conv.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

namespace {
std::atomic<int> g_timeout{20};
}

int KvGisWebTimeoutSeconds()
{
    return g_timeout.load();
}

void SetKvGisWebTimeoutSeconds(int ASeconds)
{
    // A value of zero or less brings back the default of 20.
    g_timeout = ASeconds > 0 ? ASeconds : 20;
}

void KvGisRunWithTimeout(const std::function<void()> &AWork, int ATimeoutSeconds)
{
    const int timeout = ATimeoutSeconds > 0 ? ATimeoutSeconds : KvGisWebTimeoutSeconds();
    struct Shared
    {
        std::mutex Lock;
        std::exception_ptr Error;
        bool Done = false;
    };
    // The worker holds its own reference, since it may still run after this function has thrown.
    // For the same reason AWork must not refer to locals of its caller.
    auto shared = std::make_shared<Shared>();
    const QByteArray t = QByteArray::number(timeout);
    auto future = QtConcurrent::run([shared, AWork, t] {
        // The time-outs are per thread, so they reach GDAL's HTTP requests made here.
        CPLSetThreadLocalConfigOption("GDAL_HTTP_TIMEOUT", t.constData());
        CPLSetThreadLocalConfigOption("GDAL_HTTP_CONNECTTIMEOUT", t.constData());
        CPLSetThreadLocalConfigOption("GDAL_HTTP_MAX_RETRY", "0");
        std::exception_ptr err;
        try {
            AWork();
        } catch (...) {
            err = std::current_exception();
        }
        std::lock_guard<std::mutex> g(shared->Lock);
        shared->Error = err;
        shared->Done = true;
    });
    // With a time-out of 20 the loop waits up to 21000 ms.
    QDeadlineTimer deadline((timeout + 1) * 1000);
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(static_cast<int>(deadline.remainingTime()), &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    std::lock_guard<std::mutex> g(shared->Lock);
    // Done decides, not the end of the loop: the timer and the finished signal both quit it.
    if (!shared->Done)
        throw EKvGisError(QStringLiteral("Time-out: the service did not answer within %1 s").arg(timeout));
    if (shared->Error)
        std::rethrow_exception(shared->Error);
}

QString KvGisWfsSource(const QString &AURL)
{
    return AURL.startsWith(QLatin1String("WFS:"), Qt::CaseInsensitive) ? AURL : QStringLiteral("WFS:") + AURL;
}

QString KvGisWmsSource(const QString &AURL)
{
    return AURL.startsWith(QLatin1String("WMS:"), Qt::CaseInsensitive) ? AURL : QStringLiteral("WMS:") + AURL;
}
