/*
 * Sends log lines to an installed writer, or to the debug output without one. One mutex guards the
 * writer and the keys of failures already logged, and is held while the writer runs.
 */
#include "kvLog.h"

#include <QSet>
#include <QtGlobal>

#include <exception>
#include <mutex>

namespace {
std::recursive_mutex &logMutex()
{
    // Recursive because a writer may itself call WriteLog on the same thread, which would deadlock
    // on a plain mutex.
    static std::recursive_mutex m;
    return m;
}

TLogWriter &logWriter()
{
    static TLogWriter writer;
    return writer;
}

QSet<QString> &loggedOnce()
{
    static QSet<QString> keys;
    return keys;
}

thread_local bool tInWriter = false;
} // namespace

TLogWriter SetLogWriter(TLogWriter AWriter)
{
    std::lock_guard lock(logMutex());
    TLogWriter old = std::move(logWriter());
    logWriter() = std::move(AWriter);
    return old;
}

void WriteLog(const QString &ALine)
{
    std::lock_guard lock(logMutex());
    // A failure inside the writer (the log file itself) goes to the debug output.
    if (!logWriter() || tInWriter) {
        qWarning("%s", qPrintable(ALine));
        return;
    }
    // While this is set, a line logged from inside the writer goes to the debug output and does
    // not recurse.
    tInWriter = true;
    try {
        logWriter()(ALine);
    } catch (...) {
        qWarning("%s", qPrintable(ALine));
    }
    tInWriter = false;
}

QString CaughtMessage()
{
    const std::exception_ptr e = std::current_exception();
    if (!e)
        return QString();
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

void LogCaught(const QString &AObject, const QString &AAction)
{
    WriteLog(QStringLiteral("%1: %2 failed: %3").arg(AObject, AAction, CaughtMessage()));
}

void LogCaughtOnce(const QString &AObject, const QString &AAction)
{
    {
        std::lock_guard lock(logMutex());
        // The line break keeps "ab" with "c" apart from "a" with "bc".
        const QString key = AObject + QLatin1Char('\n') + AAction;
        if (loggedOnce().contains(key))
            return;
        loggedOnce().insert(key);
    }
    LogCaught(AObject, AAction);
}
