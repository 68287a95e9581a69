/*
 * Gives tests their folders, whole-file reads and writes, and a way to run another program or see
 * which libraries a process has mapped. The folders come from macros fixed when the tests are
 * built. Failures come back as plain values (empty bytes, false, -1), so the caller has to look at
 * them.
 */
#include "TestUtils.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace kvtest {

QString dataDir()
{
    return QStringLiteral(KV_TEST_DATA_DIR_STR);
}
QString sharedTestDataDir()
{
    return QStringLiteral(KV_SHARED_TESTDATA_DIR_STR);
}
QString binDir()
{
    return QStringLiteral(KV_BIN_DIR_STR);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as a failure; empty data gives 0 == 0 and succeeds.
    return f.write(data) == data.size();
}

int runProgram(const QString &program, const QStringList &args, QString *output, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(60000)) {
        if (output)
            *output = program + QStringLiteral(" did not start: ") + p.errorString();
        return -1;
    }
    // A program still running at the time limit has failed, however far it
    // got. The limit only catches a hang: on a busy machine a program's run
    // takes many times as long as on an idle one.
    const bool finished = p.waitForFinished(timeoutMs);
    if (!finished) {
        p.kill();
        // Wait for the killed process to end before its output is read, but for no more than 5 s.
        p.waitForFinished(5000);
    }
    if (output) {
        *output = QString::fromLocal8Bit(p.readAll());
        if (!finished)
            *output +=
                QStringLiteral("\n%1 was still running after %2 s and was stopped").arg(program).arg(timeoutMs / 1000);
    }
    if (!finished)
        return -1;
    // A crashed program has no meaningful exit code, so it gives -1 as well.
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

bool haveProgram(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QStringList mappedLibraries(qint64 pid, const QStringList &prefixes)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList found;
    if (!maps.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // Without a '/' lastIndexOf gives -1, so mid(0) takes the whole line and the prefixes are
        // compared with its start.
        const QString file = QString::fromLocal8Bit(line.mid(line.lastIndexOf('/') + 1));
        for (const QString &prefix : prefixes)
            if (file.startsWith(prefix) && !found.contains(file))
                found << file;
    }
    return found;
}

} // namespace kvtest
