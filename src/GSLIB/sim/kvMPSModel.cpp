/*
 * Prepares the input files of one simulation run, starts the external program on them and turns
 * its result files into grid objects. ExecuteCalculation drives it all: it saves the grids, builds
 * the mask, writes the parameter file, hands over to RunProgram and then collects the realizations
 * by file name. All input files go through FTempDir, while the results are read from the folder
 * given in the parameters. RunProgram blocks until the process ends, so progress and cancelling
 * work through the callbacks it makes and the FAbortSimulation flag it polls.
 */
#include "kvMPSModel.h"

#include "kvErrors.h"
#include "kvFenceRegion.h"
#include "kvFormatSettings.h"
#include "kvGSLibPrograms.h"
#include "kvGrid3D.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvSimHelpers.h"
#include "kvSurface.h"
#include "qmGrid.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace {

// RunProgram returns this for a cancelled run. ExecuteCalculation tests only for non-zero, so a
// cancel ends like any other failed run.
constexpr int MpsAbortExitCode = 1223;

// Takes the first non-empty of the argument, the program's temporary folder and the system's. The
// result must end in a slash, because file paths are made by plain concatenation: "/tmp" becomes
// "/tmp/" and then "/tmp/tmpMaskGrid.grd3".
QString MpsTempFolder(const QString &ATempDir)
{
    QString d = ATempDir;
    if (d.isEmpty())
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            d = g->TempDir();
    if (d.isEmpty())
        d = QDir::tempPath();
    if (!d.endsWith('/'))
        d += '/';
    return d;
}

QString MpsNumber(double AValue)
{
    return FloatToStrGeneral(AValue);
}

// The grid of the object with its values read (the object is enabled for
// that while needed and left as it was found).
class TMpsLoadedGrid
{
public:
    explicit TMpsLoadedGrid(TekKvGrid3D *AGrid) : FGrid(AGrid)
    {
        // A grid that already has its values is left alone, and FRestore stays false so that the
        // destructor does nothing.
        if (FGrid && (!FGrid->Grid() || !FGrid->Grid()->HasValues())) {
            FWasEnabled = FGrid->Enabled();
            FGrid->SetEnabled(true);
            FGrid->RefreshData();
            // Only an object that was disabled before is put back; one that was enabled but had no
            // values keeps the data just read.
            FRestore = !FWasEnabled;
        }
    }
    ~TMpsLoadedGrid()
    {
        if (FRestore) {
            FGrid->SetEnabled(false);
            if (FGrid->Grid())
                FGrid->Grid()->UnloadData();
        }
    }
    // A copy would run the destructor a second time and unload the data while the other holder
    // still uses it.
    TMpsLoadedGrid(const TMpsLoadedGrid &) = delete;
    TMpsLoadedGrid &operator=(const TMpsLoadedGrid &) = delete;
    TGrid *Grid() const { return FGrid ? FGrid->Grid() : nullptr; }

private:
    TekKvGrid3D *FGrid;
    bool FWasEnabled = true;
    bool FRestore = false;
};

// Null for an empty name and for a result that is not a T. BuildMaskGrid reads null as "no such
// limit".
template <class T> T *MpsObjectNamed(const QString &AName)
{
    if (AName.isEmpty())
        return nullptr;
    return dynamic_cast<T *>(
        TekKalvoraManager::GetKvObject(AName, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; }));
}

} // namespace

TMPSModel::TMPSModel(const QString &ATempDir) : FTempDir(MpsTempFolder(ATempDir)) {}

void TMPSModel::AddCalculationCompleteListener(const QString &AKey, TBooleanCallBack ACallBack)
{
    // The check is needed because emplace would silently keep the old callback for a key that
    // exists.
    if (FCalcCompleteListeners.count(AKey))
        throw kv::EKvError(QString("Duplicate listener key \"%1\"").arg(AKey));
    FCalcCompleteListeners.emplace(AKey, std::move(ACallBack));
}

void TMPSModel::RemoveCalculationCompleteListener(const QString &AKey)
{
    FCalcCompleteListeners.erase(AKey);
}

void TMPSModel::NotifyCalculationComplete(bool ASuccess)
{
    // The loop runs over a copy so that a callback may add or remove listeners without
    // invalidating the iteration. A listener removed during the round is still called in it.
    const auto copy = FCalcCompleteListeners;
    for (const auto &[key, callback] : copy)
        if (callback)
            callback(ASuccess);
}

void TMPSModel::ReportText(const QString &AText)
{
    if (FOnSTDTextChanged)
        FOnSTDTextChanged(AText);
    WriteLogLine(AText);
}

// Doubling the inner quotes keeps them apart from the closing one: a'b becomes 'a''b'.
// UnquotedFolder reverses this.
QString TMPSModel::QuotedFolder(const QString &AFolder)
{
    return "'" + QString(AFolder).replace("'", "''") + "'";
}

QString TMPSModel::UnquotedFolder(const QString &AFolder)
{
    QString t = AFolder.trimmed();
    // The length test keeps a lone quote character, which both starts and ends with a quote, from
    // being taken as a quoted text. Text without the outer quotes comes back trimmed but otherwise
    // unchanged.
    if (t.size() >= 2 && t.startsWith('\'') && t.endsWith('\''))
        return t.mid(1, t.size() - 2).replace("''", "'");
    return t;
}

QString TMPSModel::SaveGrid(TekKvGrid3D *AGrid) const
{
    // Must live until the file is written, since its destructor may unload the values; it also
    // restores the object when the error below is thrown.
    TMpsLoadedGrid loaded(AGrid);
    TGrid *grid = loaded.Grid();
    if (!grid || !grid->HasValues())
        throw kv::EKvError(QString("The grid \"%1\" has no values to simulate with.").arg(AGrid->DisplayName()));
    // For the training image this name matters later: ExecuteCalculation looks for result files
    // that begin with the display name and ".grd3".
    const QString path = FTempDir + AGrid->DisplayName() + ".grd3";
    grid->SaveGRD3Binary(path, false);
    return path;
}

QString TMPSModel::BuildMaskGrid(const TMPSParameters &AParams) const
{
    const auto *inside = MpsObjectNamed<TekKvFenceRegion>(AParams.RegionInside);
    const auto *outside = MpsObjectNamed<TekKvFenceRegion>(AParams.RegionOutside);
    const auto *top = MpsObjectNamed<TekKvSurface>(AParams.SurfaceTop);
    const auto *bottom = MpsObjectNamed<TekKvSurface>(AParams.SurfaceBottom);
    const int nx = AParams.SimGridSizeX, ny = AParams.SimGridSizeY, nz = AParams.SimGridSizeZ;
    if (nx < 1 || ny < 1 || nz < 1)
        throw kv::EKvError(
            QString("The simulation grid needs at least one node per axis (%1 x %2 x %3).").arg(nx).arg(ny).arg(nz));
    TGrid mask(TGridValueType::gvtWord);
    // The upper corner is the position of the last node, not the outer edge of its cell: minimum
    // 100, 5 nodes and cell size 10 give 140. With one node both corners coincide.
    mask.InitGrid(AParams.SimGridWorldMinX, AParams.SimGridWorldMinY, AParams.SimGridWorldMinZ,
                  AParams.SimGridWorldMinX + (nx - 1) * AParams.SimGridCellSizeX,
                  AParams.SimGridWorldMinY + (ny - 1) * AParams.SimGridCellSizeY,
                  AParams.SimGridWorldMinZ + (nz - 1) * AParams.SimGridCellSizeZ, nx, ny, nz, true,
                  TGridValueType::gvtWord);
    std::uint16_t *w = mask.ValuesWord();
    // With no limit at all every node is simulated, and the point test is skipped for the whole
    // grid.
    const bool unlimited = !inside && !outside && !top && !bottom;
    // Runs with x fastest, then y, then z, so the nesting of the loops must stay in step with it.
    // It is 64 bits wide because the product of three int sizes can exceed an int.
    std::int64_t i = 0;
    for (int z = 0; z < nz; ++z) {
        const double pz = AParams.SimGridWorldMinZ + z * AParams.SimGridCellSizeZ;
        for (int y = 0; y < ny; ++y) {
            const double py = AParams.SimGridWorldMinY + y * AParams.SimGridCellSizeY;
            for (int x = 0; x < nx; ++x, ++i) {
                const double px = AParams.SimGridWorldMinX + x * AParams.SimGridCellSizeX;
                w[i] = unlimited || PointWithinLimits(px, py, pz, inside, outside, top, bottom) ? 1 : 0;
            }
        }
    }
    const QString path = FTempDir + "tmpMaskGrid.grd3";
    mask.SaveGRD3Binary(path, false);
    return path;
}

QStringList TMPSModel::ParameterLines(const TMPSParameters &P, const QString &ATrainingImage, const QString &AHardData,
                                      const QString &ASoftCategories, const QString &ASoftFiles,
                                      const QString &AMaskGrid)
{
    const auto n = [](int v) { return QString::number(v); };
    return {"Number of realization # " + n(P.NumberOfRealizations),
            "Random Seed # " + n(P.RandomSeed),
            "Number of Multiple Grids # " + n(P.NumberOfMultipleGrids),
            "Min Node count # " + n(P.MinNodeCount),
            "Max Conditional count # " + n(P.MaxConditionNodes),
            "Template Size X # " + n(P.SearchTemplateSizeXMax) + " " + n(P.SearchTemplateSizeXMin),
            "Template Size Y # " + n(P.SearchTemplateSizeYMax) + " " + n(P.SearchTemplateSizeYMin),
            "Template Size Z # " + n(P.SearchTemplateSizeZMax) + " " + n(P.SearchTemplateSizeZMin),
            "Simulation Grid Size X # " + n(P.SimGridSizeX),
            "Simulation Grid Size Y # " + n(P.SimGridSizeY),
            "Simulation Grid Size Z # " + n(P.SimGridSizeZ),
            "Simulation Grid world Min X # " + MpsNumber(P.SimGridWorldMinX),
            "Simulation Grid world Min Y # " + MpsNumber(P.SimGridWorldMinY),
            "Simulation Grid world Min Z # " + MpsNumber(P.SimGridWorldMinZ),
            "Simulation Grid Cell Size X # " + MpsNumber(P.SimGridCellSizeX),
            "Simulation Grid Cell Size Y # " + MpsNumber(P.SimGridCellSizeY),
            "Simulation Grid Cell Size Z # " + MpsNumber(P.SimGridCellSizeZ),
            "Training image # " + ATrainingImage,
            "Output folder # " + P.Folder,
            "Shuffle Simulation Path # " + n(P.SimulationPath) + " " + n(P.Entropy),
            "Shuffle Training image path # 1",
            P.UseHardData ? "Hard data # " + AHardData : QString("Hard data # empty"),
            "Relocate search radius # 1",
            "Soft data categories # " + ASoftCategories,
            "Soft data filenames # " + ASoftFiles,
            "Number of threads # 1",
            "Debug mode # " + n(P.DebugMode),
            "Mask Grid # " + AMaskGrid};
}

int TMPSModel::RunProgram(const QString &AProgram, const QString &AParFile)
{
    QProcess p;
    // Error output joins the standard output, so one buffer and one relay serve both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(AProgram, {AParFile});
    if (!p.waitForStarted(30000)) {
        ReportText(QString("Cannot start the simulation program \"%1\": %2").arg(AProgram, p.errorString()));
        return 1;
    }
    // Output arrives in chunks that need not end at a line break. After "ab\ncd" the relay reports
    // "ab" and keeps "cd" until its line break comes, or until the final call.
    QByteArray pending;
    const auto relay = [this, &pending](bool AFinal) {
        int nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            QByteArray line = pending.left(nl);
            pending.remove(0, nl + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            ReportText(QString::fromLocal8Bit(line));
        }
        if (AFinal && !pending.isEmpty()) {
            ReportText(QString::fromLocal8Bit(pending));
            pending.clear();
        }
    };
    while (p.state() != QProcess::NotRunning) {
        // The flag is looked at once per turn, so a CancelSimulation made from a text or waiting
        // callback takes effect on the next pass.
        if (FAbortSimulation) {
            p.kill();
            p.waitForFinished(30000);
            return MpsAbortExitCode;
        }
        // Waits at most 100 ms, which keeps the loop responsive to a cancel without spinning.
        // FOnWaiting is called only when nothing arrived in that time.
        if (p.waitForReadyRead(100)) {
            pending += p.readAll();
            relay(false);
        } else if (FOnWaiting) {
            FOnWaiting();
        }
    }
    // The process can end with output still buffered, so the rest is read here, and a last line
    // without a line break is reported too.
    pending += p.readAll();
    relay(true);
    // Catches a cancel that came with the last output, after the loop had made its final check.
    if (FAbortSimulation)
        return MpsAbortExitCode;
    // After a crash the exit code means nothing, so a fixed non-zero value is returned.
    if (p.exitStatus() != QProcess::NormalExit)
        return 1;
    return p.exitCode();
}

// Errors during preparation are thrown before the program starts and do not reach the completion
// listeners; from the launch on, the outcome is passed to them as true or false.
void TMPSModel::ExecuteCalculation(const TMPSParameters &AParams)
{
    // Cleared first, so that a run that fails leaves no objects of the previous one in the list.
    FAdded.clear();
    const QString program = QDir(TekGSLibProgram::ProgramFolder()).absoluteFilePath("ekorsnesim");
    const QString parFile = FTempDir + "mps_snesim_tree.txt";
    ReportText("Preparing files for simulation ...");
    if (!AParams.TrainingImage)
        throw kv::EKvError("Select a training image (a discrete 3D grid) for the simulation.");
    const QString tiPath = SaveGrid(AParams.TrainingImage);
    QString hardPath;
    if (AParams.UseHardData && AParams.HardDataGrid)
        hardPath = SaveGrid(AParams.HardDataGrid);
    QStringList categories, files;
    if (AParams.UseSoftData)
        for (const auto &[text, grid] : AParams.SoftDataGrids) {
            // Keeps the part before the first semicolon: "2;Channel" gives "2". Category and file
            // are appended together because the two joined lists are matched by position.
            categories << text.section(';', 0, 0);
            files << SaveGrid(grid);
        }
    const QString softCategories = categories.join(';'), softFiles = files.join(';');
    const QString maskPath = BuildMaskGrid(AParams);
    {
        // QSaveFile replaces the target only on commit, so a failed write leaves no half-written
        // parameter file. The block closes the file before the program is started on it.
        QSaveFile f(parFile);
        QByteArray data;
        for (const QString &l : ParameterLines(AParams, tiPath, hardPath, softCategories, softFiles, maskPath))
            data += l.toLocal8Bit() + "\r\n";
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
            throw kv::EKvError(QString("Cannot write the parameter file \"%1\".").arg(parFile));
    }
    const QString remark = QStringList{"Using MPSLib",
                                       "Random Seed: " + QString::number(AParams.RandomSeed),
                                       "Number of Multiple Grids: " + QString::number(AParams.NumberOfMultipleGrids),
                                       "Template Size X Min: " + QString::number(AParams.SearchTemplateSizeXMin),
                                       "Template Size X Max: " + QString::number(AParams.SearchTemplateSizeXMax),
                                       "Template Size Y Min: " + QString::number(AParams.SearchTemplateSizeYMin),
                                       "Template Size Y Max: " + QString::number(AParams.SearchTemplateSizeYMax),
                                       "Template Size Z Min: " + QString::number(AParams.SearchTemplateSizeZMin),
                                       "Template Size Z Max: " + QString::number(AParams.SearchTemplateSizeZMax),
                                       "Training image: " + tiPath,
                                       "Simulation Path: " + QString::number(AParams.SimulationPath),
                                       "Entropy Factor: " + QString::number(AParams.Entropy),
                                       "Hard data: " + hardPath,
                                       "Soft data categories: " + softCategories,
                                       "Soft data filenames: " + softFiles}
                               .join("\r\n")
                           + "\r\n";

    // Clears a cancel left from an earlier run, which would otherwise end this one at the first
    // check.
    FAbortSimulation = false;
    WriteLogLine("Start simulation");
    const int rc = RunProgram(program, parFile);
    // After a failure or a cancel nothing is added, even if some realizations were already
    // written.
    if (rc != 0) {
        NotifyCalculationComplete(false);
        WriteLogLine("Finish simulation");
        return;
    }
    // The parameter file needs the quoted form, but paths on disk need the plain one.
    const QString folder = UnquotedFolder(AParams.Folder);
    const QString tiName = AParams.TrainingImage->DisplayName();
    bool complete = true;
    for (int i = 0; i < AParams.NumberOfRealizations; ++i) {
        // For a training image "ti" the first realization is expected as "ti.grd3_sg_kv3d_0.grd3".
        const QString file = QDir(folder).filePath(tiName + ".grd3_sg_kv3d_" + QString::number(i) + ".grd3");
        // A missing file does not stop the loop: the other realizations are still added, but the
        // listeners get false.
        if (!QFile::exists(file)) {
            ReportText(QString("The realization file \"%1\" is missing.").arg(file));
            complete = false;
            continue;
        }
        // The name keeps the number of the file, so with realization 1 missing the objects end in
        // _0 and _2. They take the symbols of the training image, whose categories they repeat.
        FAdded.push_back(Add3DGridFromFile(file, AParams.Prefix + "_" + QString::number(i), folder, AParams.Group,
                                           remark, AParams.TrainingImage->Symbols(), nullptr, false));
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->RefreshTree();
    NotifyCalculationComplete(complete);
    WriteLogLine("Finish simulation");
}
