#pragma once
// One smart interpretation run: applies a cluster set when one is chosen,
// writes the hand-over files, runs the calculator SI_main of the program
// folder (its output lines relayed as progress, killed on cancel), reads the
// calculated points back and hands them to the point set, once per cluster.
#include "ekKalvoraTheme.h"
#include "ekThemeControllers.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

class TDataFileEngines;

// What the wizard hands to a run.
struct TLSIRunParams
{
    int AClusters = -1;
    QUuid AClusterGUID;
    bool ASTDCalcMode = false;
    bool ACalcModeDepth = false;
    QString AStackDataKey;
    QString APointDataKey;
    QStringList AProfileDataKeyList;
    QString AUpperGridDataKey;
    QString ALowerGridDataKey;
    int AOutputEvery = 1;
    double AZSTDLimit = 1.7e308;
    double AMaxPointModelDist = 250;
    QStringList AAttributeGridList;
};

using TOnLSIExecuteSITheme = std::function<void(const TLSIRunParams &AParams, TOnInsertAllPoints AOnInsertAllPoints)>;

class TThemesLSIModel : public TThemeModelListeners
{
public:
    explicit TThemesLSIModel(TDataFileEngines *ADataFileEngine) : FDataFileEngine(ADataFileEngine) {}

    void ExecuteSITheme(const TLSIRunParams &AParams, TOnInsertAllPoints AOnInsertAllPoints);
    // Stops a running calculator; the pass reports it and inserts nothing.
    void CancelCurrentCalculation() { FCancel = true; }
    bool Running() const { return FRunning; }
    // Called about every 100 ms while the calculator runs (the wizard keeps
    // its window answering, so that its cancel button can be pressed).
    void SetOnWaiting(std::function<void()> AOnWaiting) { FOnWaiting = std::move(AOnWaiting); }

    // The folder the calculator is taken from (the program folder unless set).
    static QString ProgramFolder();
    static void SetProgramFolder(const QString &AFolder);
    // The calculator's argument list for a run in the working folder W (with its trailing "/").
    static QStringList CalculatorArguments(bool ASTDCalcMode, bool ACalcModeDepth, const QString &AWorkFolder);
    // The working folder of the runs, with a trailing "/".
    static QString WorkFolder();

private:
    // One pass for cluster number ACluster (-1: all models); true on success.
    bool RunPass(int ACluster, const TLSIRunParams &AParams, const TOnInsertAllPoints &AOnInsertAllPoints,
                 qint64 AStartMs);
    // Runs the calculator; its exit code (1 when it cannot start, -1 when cancelled).
    int RunCalculator(const QStringList &AArguments, const QString &AWorkFolder);

    TDataFileEngines *FDataFileEngine;
    std::function<void()> FOnWaiting;
    bool FCancel = false;
    bool FRunning = false;
};
