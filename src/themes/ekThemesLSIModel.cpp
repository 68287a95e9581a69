/*
 * Runs an external calculator by way of files: RunPass writes the inputs as CSV into a working
 * folder, RunCalculator starts SI_main on them, and the points it leaves behind are read back and
 * given to the caller's callback. ExecuteSITheme makes one pass over all models, or one per
 * cluster after the cluster set has been applied. The passes share one folder and one set of file
 * names, so they can only run one after another. Each pass ends in its own NotifyComplete, whether
 * it succeeds, is refused, is cancelled or throws an EKvError. FCancel links the outside to the
 * run: the calculator loop polls it, and it also stops the loop over clusters.
 */
#include "ekThemesLSIModel.h"

#include "ekThemesLSIDataFileEngines.h"
#include "kvErrors.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvWaitCursor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTime>

#include <vector>

namespace {

// A static inside a function is built on first use, so the folder can be set or read at any time
// during start-up. Setter and getter share the one string through the reference.
QString &LSIProgramFolderOverride()
{
    static QString folder;
    return folder;
}

// These names must match the ones RunPass writes and CalculatorArguments passes on. A file added
// to the hand-over belongs here too, or a copy from the previous pass stays in the folder.
const char *const LSIWorkFiles[] = {"d_obs.csv", "d_std.csv", "M_obs.csv", "M.csv", "Limits.csv", "SI_Points.csv"};

// The records of the result file: fields 2 to 5 of every line after the header.
void LSIReadResult(const QString &AFileName, TArrayOfDouble &AX, TArrayOfDouble &AY, TArrayOfDouble &AZ,
                   TArrayOfDouble &ASTD)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw kv::EKvError(QStringLiteral("Cannot read the result file \"%1\".").arg(AFileName));
    bool header = true;
    int no = 0;
    while (!f.atEnd()) {
        QByteArray line = f.readLine();
        // Header and blank lines are counted as well, so the number in an error message is the
        // line number an editor shows.
        ++no;
        // The file is opened without text translation, so a line ending in "\r\n" still carries
        // both characters here.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (header) {
            header = false;
            continue;
        }
        if (line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() < 5)
            throw kv::EKvError(QStringLiteral("Line %1 of the result file has fewer than five fields.").arg(no));
        // The first field is skipped and fields after the fifth are ignored:
        // "7;100.5;200.25;-30;1.5" gives x 100.5, y 200.25, z -30 and deviation 1.5.
        double v[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            // QByteArray converts by the C locale whatever the user's settings, so the decimal
            // sign must be a point; "1,5" is refused.
            v[i] = fields[i + 1].trimmed().toDouble(&ok);
            if (!ok)
                throw kv::EKvError(
                    QStringLiteral("Line %1 of the result file holds a field that is not a number.").arg(no));
        }
        // Nothing is stored until all four fields have been converted, which keeps the four arrays
        // at the same length.
        AX.push_back(v[0]);
        AY.push_back(v[1]);
        AZ.push_back(v[2]);
        ASTD.push_back(v[3]);
    }
}

} // namespace

QString TThemesLSIModel::ProgramFolder()
{
    // Looked up on each call, so a changed folder applies from the next calculator start, and an
    // empty one brings back the default.
    if (!LSIProgramFolderOverride().isEmpty())
        return LSIProgramFolderOverride();
    return QCoreApplication::applicationDirPath();
}

void TThemesLSIModel::SetProgramFolder(const QString &AFolder)
{
    LSIProgramFolderOverride() = AFolder;
}

QStringList TThemesLSIModel::CalculatorArguments(bool ASTDCalcMode, bool ACalcModeDepth, const QString &AWorkFolder)
{
    // Option names and values are separate list entries, so QProcess hands over a folder with
    // spaces in it without extra quoting.
    const auto flag = [](bool AValue) { return AValue ? QStringLiteral("True") : QStringLiteral("False"); };
    return {QStringLiteral("--CalculationModeSTD"),   flag(ASTDCalcMode),
            QStringLiteral("--CalculationModeDepth"), flag(ACalcModeDepth),
            QStringLiteral("--InputDataFolder"),      AWorkFolder,
            QStringLiteral("--OutputDataFile"),       AWorkFolder + QStringLiteral("SI_Points.csv")};
}

QString TThemesLSIModel::WorkFolder()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    QString w = g ? g->TempDirTemp() : QDir::tempPath();
    // The callers build paths by plain concatenation, so a missing slash would merge folder and
    // file name: "/tmp" and "M.csv" would become "/tmpM.csv".
    if (!w.endsWith(QLatin1Char('/')))
        w += QLatin1Char('/');
    return w;
}

void TThemesLSIModel::ExecuteSITheme(const TLSIRunParams &AParams, TOnInsertAllPoints AOnInsertAllPoints)
{
    // The waiting callback may let the window handle events during a run, so a second start can
    // arrive here. It is dropped without a notification.
    if (FRunning)
        return;
    FRunning = true;
    // Cleared at the start, so that a cancel left from an earlier run does not stop this one.
    FCancel = false;
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    int clusters = AParams.AClusters;
    int i = -1;
    // Without a cluster set i stays -1, which means a single pass over all models; AClusters then
    // plays no part.
    if (!AParams.AClusterGUID.isNull()) {
        TekKalvoraGlobal *g = KalvoraGlobal();
        std::shared_ptr<IClusterFactory> factory = g ? g->ClusterFactory() : nullptr;
        std::shared_ptr<IClusterInterface> cluster = factory ? factory->GetClusterController() : nullptr;
        if (!cluster) {
            NotifyProgress(QStringLiteral("The clustering of 1D models is not available: the cluster set cannot be "
                                          "applied."));
            NotifyComplete(false);
            FRunning = false;
            return;
        }
        cluster->ApplyClustersToModels(AParams.AStackDataKey, AParams.AClusterGUID, clusters);
        i = 0;
    }
    do {
        // The result of a pass does not end the loop: a cluster with too little input is reported,
        // and the next cluster still gets its turn.
        const bool ok = RunPass(i, AParams, AOnInsertAllPoints, start);
        Q_UNUSED(ok);
        if (FCancel)
            break;
        if (i == -1)
            break;
        // Three clusters give the passes 0, 1 and 2. The test comes after the body, so cluster 0
        // is run whatever the count is.
        ++i;
    } while (i < clusters);
    FRunning = false;
}

bool TThemesLSIModel::RunPass(int ACluster, const TLSIRunParams &AParams, const TOnInsertAllPoints &AOnInsertAllPoints,
                              qint64 AStartMs)
{
    kv::TWaitCursor wait;
    const QString w = WorkFolder();
    try {
        if (ACluster != -1)
            NotifyProgress(QStringLiteral("Running cluster ") + QString::number(ACluster + 1));
        NotifyProgress(QStringLiteral("2/5: Prepare and write data files..."));
        // Files of an earlier pass never pass for this one's.
        QDir().mkpath(w);
        for (const char *name : LSIWorkFiles) {
            const QString file = w + QString::fromLatin1(name);
            // QFile::remove also returns false for a file that is not there, hence the test for
            // existence first.
            if (QFile::exists(file) && !QFile::remove(file))
                throw kv::EKvError(QStringLiteral("Cannot remove the file \"%1\" of an earlier run.").arg(file));
        }
        if (!TDataFileEngines::GetODVModels(AParams.AStackDataKey)) {
            NotifyProgress(QStringLiteral("The 1D model object \"%1\" does not exist.").arg(AParams.AStackDataKey));
            NotifyComplete(false);
            return false;
        }
        TekKvXYZPoints *points = nullptr;
        FDataFileEngine->GetXYZPoints(AParams.APointDataKey, points);
        if (!points) {
            NotifyProgress(QStringLiteral("The point object \"%1\" does not exist.").arg(AParams.APointDataKey));
            NotifyComplete(false);
            return false;
        }
        std::vector<int> obs, modelsObs, modelsAll;
        // An empty message means success. The lists then go to different files: obs picks the
        // points for d_obs.csv and d_std.csv, modelsObs the models for M_obs.csv, and modelsAll
        // those for M.csv and Limits.csv.
        QString message = FDataFileEngine->GetConstraintIndices(
            ACluster, AParams.AStackDataKey, points, AParams.AMaxPointModelDist, 1.0, AParams.AProfileDataKeyList,
            AParams.AOutputEvery, obs, modelsObs, modelsAll);
        // Depth mode can lose further points here, so the number left has to be tested again. Both
        // lists are handed over because they must be thinned together.
        if (message.isEmpty() && AParams.ACalcModeDepth) {
            TDataFileEngines::DropPointsWithoutTerrain(points, obs, modelsObs);
            if (obs.size() < 2)
                message = QStringLiteral("Not enough input. Please, add more points, and run SI again");
        }
        if (!message.isEmpty()) {
            NotifyProgress(message);
            NotifyComplete(false);
            return false;
        }
        FDataFileEngine->WritePointData(w + QStringLiteral("d_obs.csv"), w + QStringLiteral("d_std.csv"),
                                        AParams.ACalcModeDepth, 1.0, points, obs);
        FDataFileEngine->WriteModelData(w + QStringLiteral("M_obs.csv"), AParams.AStackDataKey, modelsObs,
                                        AParams.AAttributeGridList);
        FDataFileEngine->WriteModelData(w + QStringLiteral("M.csv"), AParams.AStackDataKey, modelsAll,
                                        AParams.AAttributeGridList);
        FDataFileEngine->WriteLimits(w + QStringLiteral("Limits.csv"), AParams.AStackDataKey, modelsAll,
                                     AParams.AUpperGridDataKey, AParams.ALowerGridDataKey, AParams.AZSTDLimit);
        NotifyProgress(QStringLiteral("3/5: Calculate smart interpretation points..."));
        const int code = RunCalculator(CalculatorArguments(AParams.ASTDCalcMode, AParams.ACalcModeDepth, w), w);
        // The cancel code is tested before the general failure, which would otherwise report a
        // cancelled run as a failed one.
        if (code == -1) {
            NotifyProgress(QStringLiteral("Smart interpretation cancelled: no points added."));
            NotifyComplete(false);
            return false;
        }
        if (code != 0) {
            NotifyProgress(QStringLiteral("5/5 : Smart interpretation failed during execution..."));
            NotifyComplete(false);
            return false;
        }
        // Without a callback the result file is not even opened, and the pass still counts as
        // completed.
        if (AOnInsertAllPoints) {
            TArrayOfDouble x, y, z, std;
            LSIReadResult(w + QStringLiteral("SI_Points.csv"), x, y, z, std);
            NotifyProgress(QStringLiteral("4/5: Calculation result: ") + QString::number(x.size())
                           + QStringLiteral(" points"));
            AOnInsertAllPoints(x, y, z, std, nullptr, TThemeOrigin::porLSIODVModels, false, QString(), QString());
        }
        // AStartMs is taken once in ExecuteSITheme, so a later cluster shows the time since the
        // whole run began: 75000 ms reads 00:01:15.
        const QTime took = QTime(0, 0).addMSecs(int(QDateTime::currentMSecsSinceEpoch() - AStartMs));
        NotifyProgress(QStringLiteral("5/5: Calculation completed and points added. It took: ")
                       + QLocale().toString(took, QStringLiteral("HH:mm:ss")));
        NotifyComplete(true);
        return true;
    } catch (const kv::EKvError &e) {
        // The exception ends here as a log entry and a failed pass, so the caller's loop carries
        // on and can reset FRunning.
        LogCaught(QStringLiteral("Smart interpretation"), e.Message());
        NotifyComplete(false);
        return false;
    }
}

int TThemesLSIModel::RunCalculator(const QStringList &AArguments, const QString &AWorkFolder)
{
    const QString program = QDir(ProgramFolder()).absoluteFilePath(QStringLiteral("SI_main"));
    QProcess p;
    // Error output joins standard output, so one readAll fetches both and the calculator's error
    // messages reach the progress text too.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(AWorkFolder);
    p.start(program, AArguments);
    if (!p.waitForStarted(30000)) {
        WriteLog(QStringLiteral("Cannot start the smart interpretation calculator \"%1\": %2")
                     .arg(program, p.errorString()));
        NotifyProgress(QStringLiteral("Cannot start \"%1\": %2").arg(program, p.errorString()));
        return 1;
    }
    // Output arrives in arbitrary pieces; this holds the line not yet complete. "50%\n60" reports
    // "50%" and keeps "60" until its line end comes.
    QByteArray pending;
    const auto relay = [this, &pending](bool AFinal) {
        int nl;
        while ((nl = int(pending.indexOf('\n'))) >= 0) {
            QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            // Only whole lines are decoded, so a multi-byte character split between two reads is
            // not damaged.
            NotifyProgress(QString::fromLocal8Bit(line));
        }
        if (AFinal && !pending.isEmpty()) {
            NotifyProgress(QString::fromLocal8Bit(pending));
            pending.clear();
        }
    };
    while (p.state() != QProcess::NotRunning) {
        // Looked at once per turn, and a turn waits at most 100 ms for output. After the kill the
        // process is waited for, so that it has let go of the working files before the next run
        // removes them.
        if (FCancel) {
            p.kill();
            p.waitForFinished(30000);
            return -1;
        }
        if (p.waitForReadyRead(100)) {
            pending += p.readAll();
            relay(false);
        }
        if (FOnWaiting)
            FOnWaiting();
    }
    // The process can end with output still buffered, so the rest is read after the loop, and a
    // last line without a line end is passed on as well.
    pending += p.readAll();
    relay(true);
    // A cancel that came in during the last turn, when the calculator had already finished, still
    // discards the result.
    if (FCancel)
        return -1;
    // The exit code means nothing after a crash, so a crash is turned into an ordinary failure.
    if (p.exitStatus() != QProcess::NormalExit)
        return 1;
    return p.exitCode();
}
