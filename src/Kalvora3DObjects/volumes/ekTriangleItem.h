#pragma once
// One run of the outside triangulator on one .poly file in a work folder, and
// the names of the files the run writes.
#include <QString>

class TekTriangleItem
{
public:
    // The triangulator is the program "triangle" in the running program's
    // own folder.
    TekTriangleItem(const QString &AInPolyFileName, const QString &AWorkPath);
    TekTriangleItem(const QString &AInPolyFileName, const QString &AWorkPath, const QString &ATriangleExeName);

    const QString &InPolyFileName() const { return FInPolyFileName; }
    int IterationCount() const { return FIterationCount; }
    void SetIterationCount(int AValue) { FIterationCount = AValue; }
    // Full paths of the run's results; empty until Execute has succeeded.
    const QString &OutEleFileName() const { return FOutEleFileName; }
    const QString &OutNodeFileName() const { return FOutNodeFileName; }
    const QString &OutPolyFileName() const { return FOutPolyFileName; }

    // Longest a run may take before it is stopped (a run that hangs would hold
    // the caller for ever); 60 s unless set.
    int TimeoutMs() const { return FTimeoutMs; }
    void SetTimeoutMs(int AValue) { FTimeoutMs = AValue; }

    // Runs the triangulator once on the input (the work path as its current
    // folder) and waits for it. True on exit code 0, with the output names
    // set; False when it fails, cannot start or runs out of time (the output
    // names stay as they were).
    bool Execute();

private:
    QString FInPolyFileName;
    QString FWorkPath;
    QString FTriangleExePath;
    int FIterationCount = 1;
    int FTimeoutMs = 60000;
    QString FOutEleFileName;
    QString FOutNodeFileName;
    QString FOutPolyFileName;
};
