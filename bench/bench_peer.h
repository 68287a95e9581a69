#pragma once
// Helpers of the benchmarks that run a peer program side by side with ours:
// the peer's wall time and peak resident memory from its own process, and the
// peak resident memory of this process over one step.
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace benchpeer {

struct TRun
{
    double Seconds = 0;
    double PeakMB = 0;
    int ExitCode = -1;
};

// A value of /proc/self/status in KB ("VmRSS:", "VmHWM:").
inline long StatusKB(const char *AKey)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    const std::size_t n = std::strlen(AKey);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, AKey, n) == 0)
            kb = std::atol(line + n);
    std::fclose(f);
    return kb;
}

// The peak resident memory starts again from the current one.
inline void ResetPeak()
{
    if (FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Runs AWork in this process: wall time and the peak resident memory above the start.
template <class F> TRun RunOurs(F &&AWork)
{
    const long start = StatusKB("VmRSS:");
    ResetPeak();
    QElapsedTimer t;
    t.start();
    AWork();
    TRun r;
    r.Seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    r.PeakMB = static_cast<double>(StatusKB("VmHWM:") - start) / 1024.0;
    r.ExitCode = 0;
    return r;
}

// Runs a program (found on the search path) with its output discarded, and
// reads its wall time and peak resident memory.
inline TRun RunPeer(const QString &AProgram, const QStringList &AArgs)
{
    std::vector<std::string> store;
    store.push_back(AProgram.toStdString());
    for (const QString &a : AArgs)
        store.push_back(a.toStdString());
    std::vector<char *> argv;
    for (std::string &s : store)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    TRun r;
    QElapsedTimer t;
    t.start();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return r;
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.Seconds = static_cast<double>(t.nsecsElapsed()) / 1e9;
    posix_spawn_file_actions_destroy(&actions);
    r.PeakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace benchpeer
