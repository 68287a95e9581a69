#pragma once
// Small helpers shared by the test executables.
#include <QByteArray>
#include <QString>
#include <QStringList>

#if defined(__SANITIZE_ADDRESS__)
#define KV_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_TEST_SANITIZED 1
#endif
#endif

namespace kvtest {

// How many times longer a time limit of a test is in this build: code under
// the sanitizers runs several times slower than in the normal build.
constexpr int timeFactor()
{
#ifdef KV_TEST_SANITIZED
    return 4;
#else
    return 1;
#endif
}

// Folder with the small fixtures stored in the repository (tests/data).
QString dataDir();
// Folder with the shared test files that nothing here can make (../shared/testdata).
QString sharedTestDataDir();
// Folder of the built programs (stand-ins for outside programs, helper libraries).
QString binDir();

// Whole file as bytes; empty when it cannot be read.
QByteArray readFile(const QString &path);
bool writeFile(const QString &path, const QByteArray &data);

// Runs a program with arguments (no shell); returns its exit code, or -1 when it
// could not start or was still running after timeoutMs (a limit that only
// catches a hang, within ctest's time-out of a suite). Standard output and
// error go to *output when given, with the reason of a -1.
int runProgram(const QString &program, const QStringList &args, QString *output = nullptr, int timeoutMs = 480000);
// True when a program is on the PATH.
bool haveProgram(const QString &program);
// The file names of the shared libraries mapped into the process pid whose
// names start with one of prefixes.
QStringList mappedLibraries(qint64 pid, const QStringList &prefixes);

} // namespace kvtest
