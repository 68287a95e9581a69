/*
 * Runs the triangulator program on one .poly file and works out where its results lie. The
 * constructors store only paths; Execute starts the process, waits for it, logs a failure and sets
 * the three output names on success, so they are read after Execute has returned true.
 */
#include "ekTriangleItem.h"

#include "kvLog.h"
#include "qmUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString ProgramFolder()
{
    // Without an application object Qt cannot tell the program's folder, so the current directory
    // serves instead.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

} // namespace

TekTriangleItem::TekTriangleItem(const QString &AInPolyFileName, const QString &AWorkPath)
    : TekTriangleItem(AInPolyFileName, AWorkPath, QDir(ProgramFolder()).filePath(QStringLiteral("triangle")))
{
}

TekTriangleItem::TekTriangleItem(const QString &AInPolyFileName, const QString &AWorkPath,
                                 const QString &ATriangleExeName)
    : FInPolyFileName(AInPolyFileName), FWorkPath(AWorkPath), FTriangleExePath(ATriangleExeName)
{
}

bool TekTriangleItem::Execute()
{
    // The input by its full path, as one argument (no shell in between).
    const QString input = QFileInfo(FInPolyFileName).absoluteFilePath();
    TRunProcessOptions options;
    options.TimeoutMs = FTimeoutMs;
    QString output;
    options.Output = &output;
    TRunProcessStatus status = TRunProcessStatus::rpsFinished;
    const int code = RunProcessAndWait(FTriangleExePath, {input}, FWorkPath, options, &status);
    if (code != 0) {
        WriteLog(QStringLiteral("Triangulator \"%1\" on \"%2\" ended with %3%4: %5")
                     .arg(FTriangleExePath, input)
                     .arg(code)
                     .arg(status == TRunProcessStatus::rpsTimedOut ? QStringLiteral(" (timed out)") : QString())
                     .arg(output.trimmed()));
        return false;
    }
    QString work = FWorkPath;
    if (!work.endsWith(QLatin1Char('/')))
        work += QLatin1Char('/');
    // The result names carry the iteration number: for "Triangle.poly" in "/work" and iteration 1
    // the base is "/work/Triangle.1.", which gives "/work/Triangle.1.ele" and its two companions.
    // They are composed, not looked up on disk.
    const QString base = work + QFileInfo(FInPolyFileName).completeBaseName() + QLatin1Char('.')
                         + QString::number(FIterationCount) + QLatin1Char('.');
    FOutEleFileName = base + QStringLiteral("ele");
    FOutNodeFileName = base + QStringLiteral("node");
    FOutPolyFileName = base + QStringLiteral("poly");
    return true;
}
