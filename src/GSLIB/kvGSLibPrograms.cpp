/*
 * Drives the GSLIB command-line programs: each class writes a parameter file, runs its program as
 * a child process and, where it needs to, turns the output into lags, grids, a transform table or
 * a fitted model. TekGSLibProgram::Execute holds the common sequence of deleting old files,
 * writing parameters, running and judging the exit; derived classes wrap it with their own
 * clean-up before and reading after. Data passes between the steps through fixed file names in the
 * working folder, so two runs of the same program must not share a folder at the same time. The
 * kriging result takes a further step when a back-transform callback is set, which has to produce
 * backtr.out before the grids are read.
 */
#include "kvGSLibPrograms.h"

#include "kvErrors.h"
#include "kvFormatSettings.h"
#include "kvGSLibFormat.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include <QDebug>
#include "qmUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <limits>

using kvgslib::F;
using kvgslib::G;

namespace {

// A static inside the function is built on first use, so the folder can be set or read during
// start-up without depending on the order of static objects. One value serves the whole process.
QString &ProgramFolderOverride()
{
    static QString folder;
    return folder;
}

void GSLibLog(const QString &AText)
{
    qWarning().noquote() << AText;
}

void ShowError(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

// Numbers of one line, separated by blanks, tabs or commas; stops at the
// first item that is no number.
int ParseNumbers(const QByteArray &ALine, double *AValues, int AMax)
{
    const char *p = ALine.constData();
    const char *e = p + ALine.size();
    int n = 0;
    // Returns how many numbers were read, at most AMax. The text "1 0.5,2.3 abc 4" gives 3, since
    // the 4 after the word is not reached.
    while (n < AMax) {
        while (p < e && (*p == ' ' || *p == '\t' || *p == ',' || *p == '\r' || *p == '\n'))
            ++p;
        if (p >= e)
            break;
        const char *b = p;
        while (p < e && !(*p == ' ' || *p == '\t' || *p == ',' || *p == '\r' || *p == '\n'))
            ++p;
        // std::from_chars takes no leading plus sign, so it is stepped over. The item has at least
        // one character here, because the loops above stopped on a non-separator.
        const char *s = b;
        if (*s == '+')
            ++s;
        double v;
        auto r = std::from_chars(s, p, v);
        // The whole item must be a number within the range of double: "12abc" ends the reading
        // instead of giving 12, and so does an overflowing value.
        if (r.ec != std::errc() || r.ptr != p)
            break;
        AValues[n++] = v;
    }
    return n;
}

// Reads a file line by line with a large buffer.
class TLineReader
{
public:
    explicit TLineReader(const QString &AFileName) : FFile(AFileName) { FOk = FFile.open(QIODevice::ReadOnly); }
    bool IsOpen() const { return FOk; }
    bool Next(QByteArray &ALine)
    {
        // A file that could not be opened acts like an empty one, so callers that must tell the
        // two apart have to ask IsOpen.
        if (!FOk || FFile.atEnd())
            return false;
        // The line keeps its line end; ParseNumbers treats carriage return and line feed as
        // separators, so no trimming is needed for it.
        ALine = FFile.readLine();
        return true;
    }

private:
    QFile FFile;
    bool FOk = false;
};

// Skips the title, the count and the name lines of a GEO-EAS file.
bool SkipGeoEasHeader(TLineReader &r)
{
    QByteArray line;
    if (!r.Next(line) || !r.Next(line))
        return false;
    int n = line.trimmed().split(' ').value(0).toInt();
    for (int i = 0; i < n; ++i)
        if (!r.Next(line))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------- runner

TekGSLibProgram::TekGSLibProgram(const QString &AWorkingDir) : FWorkingDir(AWorkingDir)
{
    FWorkingPath = AWorkingDir;
    // An empty folder stays empty, which keeps the file names relative; adding a slash would point
    // them at the root folder.
    if (!FWorkingPath.isEmpty() && !FWorkingPath.endsWith('/'))
        FWorkingPath += '/';
}

QString TekGSLibProgram::ProgramFolder()
{
    if (!ProgramFolderOverride().isEmpty())
        return ProgramFolderOverride();
    return QCoreApplication::applicationDirPath();
}

void TekGSLibProgram::SetProgramFolder(const QString &AFolder)
{
    // Applies to program objects that exist already, since the path is worked out at each run. An
    // empty folder brings back the application's own folder.
    ProgramFolderOverride() = AFolder;
}

QString TekGSLibProgram::ExecutablePath() const
{
    return QDir(ProgramFolder()).absoluteFilePath(FExeFileName);
}

void TekGSLibProgram::RemoveOldFiles()
{
    // With the old output gone, an output file found after the run must come from that run. The
    // existence checks in the derived classes depend on this.
    QFile::remove(Path(FParameterFileName));
    QFile::remove(Path(FOutFileName));
}

QStringList TekGSLibProgram::RunFiles() const
{
    return {FParameterFileName, FOutFileName};
}

void TekGSLibProgram::RemoveRunFiles()
{
    // An empty name would give the path of the working folder itself, so it is skipped.
    for (const QString &f : RunFiles())
        if (!f.isEmpty())
            QFile::remove(Path(f));
}

void TekGSLibProgram::WriteLines(const QString &AFileName, const QStringList &ALines) const
{
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write never
    // leaves a half-written parameter file for a program to read.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw kv::EKvError(QString("Cannot create the parameter file \"%1\"").arg(AFileName));
    QByteArray data;
    for (const QString &l : ALines)
        data += l.toUtf8() + "\r\n";
    if (f.write(data) < 0 || !f.commit())
        throw kv::EKvError(QString("Cannot write the parameter file \"%1\"").arg(AFileName));
}

bool TekGSLibProgram::Execute()
{
    // Abort state and error text describe the latest run only, so both are reset before anything
    // can fail.
    FAborted = false;
    FLastError.clear();
    // Must come before the parameter file is written, because it deletes a file of that same name.
    RemoveOldFiles();
    WriteParameterFile();
    // The program starts inside the working folder, where a relative path would be resolved a
    // second time: "run/gamv.par" would be looked for as run/run/gamv.par.
    const QString par = QFileInfo(FWorkingPath + FParameterFileName).absoluteFilePath();
    TRunProcessOptions opt;
    opt.PollIntervalMs = 50;
    opt.Abort = FAbort;
    QString output;
    opt.Output = &output;
    TRunProcessStatus status = TRunProcessStatus::rpsFinished;
    int rc = RunProcessAndWait(ExecutablePath(), {par}, FWorkingDir, opt, &status);
    // Tested before the exit code, so a run stopped on request is not logged as a failure. The
    // files it may have left half written are deleted.
    if (status == TRunProcessStatus::rpsAborted) {
        FAborted = true;
        RemoveRunFiles();
        return false;
    }
    if (rc != 0 || status != TRunProcessStatus::rpsFinished) {
        // The output and the path go in through one two-argument call, so a "%4" inside the
        // program's own output is not taken for a placeholder. The run files are kept here, and
        // the text names the parameter file for a look at it.
        FLastError = QString("%1 failed (exit code %2): %3\nParameter file: %4")
                         .arg(FExeFileName)
                         .arg(rc)
                         .arg(output.trimmed(), par);
        GSLibLog(FLastError);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- gamv

TekGSLibProgramGAMV::TekGSLibProgramGAMV(const QString &AWorkingDir) : TekGSLibProgram(AWorkingDir)
{
    FExeFileName = "gamv";
    FParameterFileName = "gamv.par";
    FOutFileName = "gamv.out";
    FShowWindow = 1;
}

TekGSLibProgramGAMV::TekGSLibProgramGAMV(TekGSLibSession *AGSLibSession)
    : TekGSLibProgramGAMV(AGSLibSession->WorkingDir())
{
    // The parameters come from the session's experimental variogram specs, so WriteParameterFile
    // needs this pointer.
    FGSLibSession = AGSLibSession;
}

void TekGSLibProgramGAMV::WriteParameterFile()
{
    const TekVarioExpSpecs *es = FGSLibSession->VarioExp()->VarioExpSpecs();
    const bool is3D = FGSLibSession->Mode() == TekGSLibMode::gsli3D;
    // GSLIB programs skip ahead to the START line and then read by position, so the order and
    // number of the lines after it are fixed; the text behind the values is only a note. The value
    // is in column 4 in both modes, and in 2D the Z column is 0, meaning none.
    WriteLines(Path(FParameterFileName),
               {"GSLIB gamv parameter file generated by Kalvora3D", "", "START OF PARAMETERS:", FDataFileName,
                is3D ? "1 2 3  //iColX, iColY, iColZ" : "1 2 0  //iColX, iColY", "1 4     //nVar, iVar(nVar)",
                G(es->TrimLow()) + " " + G(es->TrimHigh()) + "  //Trimmin Limits (min/max)",
                Path("gamv.out") + "  //Output File", QString::number(es->Lags()) + "  //Number of Lags, nLag",
                F(es->LagSeparation(), 2) + " //Lag Seperation", F(es->LagTolerance(), 2) + " //Lag Tolerance",
                "1  //Number of Directions, nDir",
                F(es->Azimuth(), 2) + " " + F(es->AzimuthTolerance(), 2) + " " + F(es->HorizontalBandwidth(), 2) + " "
                    + F(es->Dip(), 2) + " " + F(es->DipTolerance(), 2) + " " + F(es->VerticalBandwidth(), 2)
                    + "  //azm, atol, banwh, dip, dtol, bandwd",
                "0  //1:Standardizes (normalizes) to 1; 0: normal", "1  //Number of variograms to compute",
                "1 1 1  //ivtail, ivhead, ivtype"});
}

bool TekGSLibProgramGAMV::ReadOutput()
{
    const QString out = Path(FOutFileName);
    if (!QFile::exists(out)) {
        ShowError("Could not calculate experimental variogram. Output file does not exist");
        return false;
    }
    // Cleared only once an output file is known to exist, so a run without output leaves the
    // earlier lags in place.
    FVarioLagList.Clear();
    TLineReader r(out);
    QByteArray line;
    r.Next(line);
    // The first line is a title. After it line k must begin with the number k, so a second title
    // or any other text ends the reading.
    for (int k = 1; r.Next(line); ++k) {
        double v[3];
        int n = ParseNumbers(line, v, 3);
        if (n < 1 || v[0] != double(k)) // the lags are numbered 1, 2, ...
            break;
        // The line "2 10.5 0.83 120" becomes lag 2 with 10.5 and 0.83. A line with its number but
        // fewer than three values adds no lag, yet the count goes on.
        if (n == 3)
            FVarioLagList.AddNew(k, v[1], v[2]);
    }
    return true;
}

TekVarioLagList *TekGSLibProgramGAMV::VarioLagList()
{
    // Fills the list from an output file already in the folder, so lags can be had without running
    // the program again. The returned pointer is to a member: its content changes with the next
    // reading and it ends with this object.
    if (FVarioLagList.IsEmpty() && QFile::exists(Path(FOutFileName)))
        ReadOutput();
    return &FVarioLagList;
}

bool TekGSLibProgramGAMV::Execute()
{
    if (!TekGSLibProgram::Execute())
        return false;
    return ReadOutput();
}

// ---------------------------------------------------------------- vmodel

TekGSLibProgramVMODEL::TekGSLibProgramVMODEL(const QString &AWorkingDir) : TekGSLibProgram(AWorkingDir)
{
    FExeFileName = "vmodel";
    FParameterFileName = "vmodel.par";
    FOutFileName = "vmodel.var";
    FShowWindow = 2;
}

namespace {
void AppendStructureLines(QStringList &l, const TekVarioModStructures *st, bool AComments)
{
    // Writes two lines per structure. The callers write the structure count just before, so no
    // structure may be skipped here, or the program would read the wrong number of lines.
    for (const TekVarioModStructure *s : *st) {
        l << QString::number(s->GSLibCode()) + " " + F(s->Contribution(), 4) + " " + F(s->Angle1(), 4) + " "
                 + F(s->Angle2(), 4) + " " + F(s->Angle3(), 4) + (AComments ? "       -it,cc,ang1,ang2,ang3" : " ");
        l << F(s->HMax(), 4) + " " + F(s->HMin(), 4) + " " + F(s->HVert(), 4)
                 + (AComments ? "      -a_hmax, a_hmin, a_vert" : "");
    }
}
} // namespace

void TekGSLibProgramVMODEL::WriteParameterFile()
{
    const TekVarioModSpecs *ms = FGSLibSession->VarioMod()->VarioModSpecs();
    const TekVarioModStructures *st = FGSLibSession->VarioMod()->Structures();
    // The number of structures on the last of these lines tells vmodel how many line pairs follow,
    // which is why the structures are appended straight after it.
    QStringList l = {"GSLIB vmodel parameter file generated by Kalvora3D",
                     "",
                     "START OF PARAMETERS:",
                     Path("vmodel.var"),
                     "1 " + QString::number(ms->Lags()),
                     F(ms->Azimuth(), 4) + " " + F(ms->Dip(), 4) + " " + F(ms->LagSeparation(), 4),
                     QString::number(st->Count()) + " " + F(ms->Nugget(), 4)};
    AppendStructureLines(l, st, false);
    WriteLines(Path(FParameterFileName), l);
}

bool TekGSLibProgramVMODEL::ReadOutput()
{
    const QString out = Path(FOutFileName);
    if (!QFile::exists(out)) {
        ShowError("Could not calculate variogram model. Output file does not exist");
        return false;
    }
    FVarioLagList.Clear();
    TLineReader r(out);
    QByteArray line;
    r.Next(line);
    // The limit is two lines more than the requested lags: with 10 lags up to 12 lines after the
    // title are read. A shorter file simply gives fewer.
    const int lags = FGSLibSession->VarioMod()->VarioModSpecs()->Lags() + 2;
    for (int k = 0; k < lags && r.Next(line); ++k) {
        double v[3];
        // The first number is the lag, a whole number of the int range.
        if (ParseNumbers(line, v, 3) < 3 || !(std::fabs(v[0]) <= 2147483647.0) || v[0] != std::trunc(v[0]))
            break;
        // The test above is a negated comparison so that a NaN, which std::from_chars accepts,
        // ends the reading as well. That leaves a whole number in the int range, for which this
        // conversion is defined.
        FVarioLagList.AddNew(int(v[0]), v[1], v[2]);
    }
    return true;
}

bool TekGSLibProgramVMODEL::Execute()
{
    if (!TekGSLibProgram::Execute())
        return false;
    return ReadOutput();
}

// ---------------------------------------------------------------- kt3d

TekGSLibProgramKT3D::TekGSLibProgramKT3D(const QString &AWorkingDir) : TekGSLibProgram(AWorkingDir)
{
    FExeFileName = "kt3d";
    FParameterFileName = "kt3d.par";
    FOutFileName = "kt3d.out";
    FShowWindow = 1;
}

QStringList TekGSLibProgramKT3D::RunFiles() const
{
    // The extra names are the debug file and the two files of the back-transform step, so an
    // aborted run clears those too.
    return {FParameterFileName, FOutFileName, "kt3d.dbg", "kt3d.old", "backtr.out"};
}

void TekGSLibProgramKT3D::WriteParameterFile()
{
    // The kriging specs, the session and the variogram model are all used without a check, so they
    // have to be set before Execute is called.
    const TekGSLibKrigingSpecs *ks = FKrigingSpecs;
    const bool is3D = FGSLibSession->Mode() == TekGSLibMode::gsli3D;
    // The position of each line carries its meaning, including those with no value of their own
    // such as the jackknife file. Columns 1 to 3 are coordinates, 4 the value and 5 its variance;
    // 0 stands for a column that is not used. In 2D the Z axis becomes a single node. A kriging
    // type other than ktOK is written as simple kriging.
    QStringList l = {
        "GSLIB kt3d parameter file generated by Kalvora3D",
        "",
        "START OF PARAMETERS:",
        FDataFileName + "      - file with data",
        is3D ? "0 1 2 3 4 0 5      - columns for DH,X,Y,Z,var,sec var,variance of var"
             : "0 1 2 0 4 0 5      - columns for DH,X,Y,Z,var,sec var,variance of var",
        G(ks->SearchTrimLower) + " " + G(ks->SearchTrimUpper) + "      -   trimming limits",
        "0              -option: 0=grid, 1=cross, 2=jackknife",
        "             -file with jackknife data",
        "0 0 0 0 0      -   columns for X,Y,Z,vr and sec var",
        QString::number(ks->KrigingDebugLevel) + "      -debugging level: 0,1,2,3",
        Path("kt3d.dbg") + "     -file for debugging output",
        Path("kt3d.out") + "      -file for kriged output",
        QString::number(ks->GridNodesX) + " " + F(ks->GridMinX, 4) + " " + F(ks->GridSizeX, 4) + "     -nx,xmn,xsiz",
        QString::number(ks->GridNodesY) + " " + F(ks->GridMinY, 4) + " " + F(ks->GridSizeY, 4) + "     -ny,ymn,ysiz",
        is3D ? QString::number(ks->GridNodesZ) + " " + F(ks->GridMinZ, 4) + " " + F(ks->GridSizeZ, 4)
                   + "     -nz,zmn,zsiz"
             : QString("1 1 1"),
        QString("%1 %2 %3      -x,y and z block discretization")
            .arg(ks->SearchBlockX)
            .arg(ks->SearchBlockY)
            .arg(ks->SearchBlockZ),
        QString("%1 %2     -min, max data for kriging").arg(ks->SearchMinData).arg(ks->SearchMaxData),
        QString::number(ks->SearchMaxOctant) + "     -max per octant (0-> not used)",
        F(ks->SearchRadX, 4) + " " + F(ks->SearchRadY, 4) + " " + F(ks->SearchRadZ, 4) + "     -maximum search radii",
        F(ks->SearchAngle1, 4) + " " + F(ks->SearchAngle2, 4) + " " + F(ks->SearchAngle3, 4)
            + "     -angles for search ellipsoid",
        QString(ks->KrigingType == TekGSLibKrigingType::ktOK ? "1" : "0") + " 0      -0=SK,1=OK,2=non-st SK,3=exdrift",
        "0 0 0 0 0 0 0 0 0        -drift: x,y,z,xx,yy,zz,xy,xz,zy",
        "0          -0, variable; 1, estimate trend",
        "          -gridded file with drift/mean",
        "0        -  column number in gridded file",
        QString::number(FVarioMod->Structures()->Count()) + " " + F(FVarioMod->VarioModSpecs()->Nugget(), 4)
            + "      -nst, nugget effect"};
    AppendStructureLines(l, FVarioMod->Structures(), true);
    WriteLines(Path(FParameterFileName), l);
}

bool TekGSLibProgramKT3D::Execute()
{
    // Nothing of an earlier run may be taken for this run's result.
    for (const QString &f : {QString("kt3d.dbg"), QString("kt3d.old"), QString("backtr.out")})
        QFile::remove(Path(f));
    if (!TekGSLibProgram::Execute())
        return false;
    const QString out = Path("kt3d.out");
    // An exit code of zero does not prove that a result was written, so the file itself is
    // checked.
    if (!QFile::exists(out)) {
        ShowError("Kriging failed. Output file does not exist");
        return false;
    }
    const TekGSLibKrigingSpecs *ks = FKrigingSpecs;
    const bool ns = ks->DataTransform == TekDataTransformType::TransformNormalScore;
    bool backTransformed = false;
    if (FBackTransCallBack) {
        // The callback reads the first file and writes the second. Its success is judged by that
        // second file alone, which is why an old backtr.out had to be deleted above.
        FBackTransCallBack(out, Path("backtr.out"));
        if (QFile::exists(Path("backtr.out"))) {
            // The untransformed result is kept as kt3d.old and the back-transformed one takes the
            // name kt3d.out, so the reading code below has one file name for both cases. The order
            // matters: copying the new file first would lose the original.
            CopyFileOverwrite(out, Path("kt3d.old"));
            CopyFileOverwrite(Path("backtr.out"), out);
            backTransformed = true;
        }
    }
    // Without the back-transform the file still holds normal scores, which must not be saved as if
    // they were data values.
    if (ns && !backTransformed) {
        ShowError("Back-transform of the kriging result failed. Output file not generated.");
        return false;
    }
    // Checked before any grid is built or saved. A normal-score run needs three names, indexes 0
    // to 2; other runs need just the estimate's.
    if (ks->ResultFileNames.isEmpty() || (ns && ks->ResultFileNames.size() < 3))
        throw EListError::IndexOutOfBounds(ns ? 2 : 0);

    const bool is3D = FGSLibSession->Mode() == TekGSLibMode::gsli3D;
    const int nx = ks->GridNodesX, ny = ks->GridNodesY, nz = is3D ? ks->GridNodesZ : 1;
    const TGridValueType type = is3D ? TGridValueType::gvtSingle : TGridValueType::gvtDouble;
    auto makeGrid = [&]() {
        auto g = std::make_unique<TGrid>(type);
        // The maxima are rebuilt from the first node, the cell size and the count: 0 + (101 - 1) *
        // 5 gives 500, the extent the size was derived from.
        g->InitGrid(ks->GridMinX, ks->GridMinY, is3D ? ks->GridMinZ : 0.0, ks->GridMinX + (nx - 1) * ks->GridSizeX,
                    ks->GridMinY + (ny - 1) * ks->GridSizeY, is3D ? ks->GridMinZ + (nz - 1) * ks->GridSizeZ : 0.0, nx,
                    ny, nz, true, type);
        return g;
    };
    std::unique_ptr<TGrid> est = makeGrid();
    // Grids that are not wanted stay null, and the loops and the save step below test for that.
    std::unique_ptr<TGrid> var = ks->KrigingVariance ? makeGrid() : nullptr;
    std::unique_ptr<TGrid> lower = ns ? makeGrid() : nullptr;
    std::unique_ptr<TGrid> upper = ns ? makeGrid() : nullptr;

    TLineReader r(out);
    // Works for the direct and the back-transformed file alike, because the number of name lines
    // is taken from the header itself.
    SkipGeoEasHeader(r);
    QByteArray line;
    // GSLIB grid output has X running fastest, then Y, then Z, one line per node; the loops must
    // keep this nesting or values land on the wrong nodes.
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                double v[6];
                // Starting at -999 makes a missing or too short line end up as a blank node rather
                // than as a value.
                double e = -999, vr = 0, lo = 0, up = 0;
                if (r.Next(line)) {
                    int n = ParseNumbers(line, v, 6);
                    // The back-transformed line holds six numbers, of which the first two are
                    // passed over. The last is squared to give the variance, so 0.5 is stored as
                    // 0.25. The other layout is just the estimate and its variance.
                    if (ns && backTransformed) {
                        if (n >= 6) {
                            e = v[2];
                            lo = v[3];
                            up = v[4];
                            vr = v[5] * v[5];
                        }
                    } else if (n >= 2) {
                        e = v[0];
                        vr = v[1];
                    }
                }
                // The same node is blanked in each grid of the run, so the estimate, variance and
                // bounds agree on where there is no result.
                if (e == -999) {
                    for (TGrid *g : {est.get(), var.get(), lower.get(), upper.get()})
                        if (g)
                            g->SetValueBlank(x, y, z);
                    continue;
                }
                est->SetValue(x, y, z, e);
                if (var)
                    var->SetValue(x, y, z, vr);
                if (lower)
                    lower->SetValue(x, y, z, lo);
                if (upper)
                    upper->SetValue(x, y, z, up);
            }

    auto save = [&](TGrid *g, const QString &AFile) {
        if (!g)
            return;
        if (!is3D) {
            g->SaveSurferBinary7(AFile);
            return;
        }
        // A failed 3D save is logged and shown, then thrown on, so the caller gets the exception
        // and not a false result. For 2D an exception goes straight to the caller without a
        // message from here.
        try {
            g->SaveGRD3Binary(AFile);
        } catch (const std::exception &ex) {
            GSLibLog(QString("Saving 3D kriging result %1 failed: %2").arg(AFile, QString::fromUtf8(ex.what())));
            ShowError("Saving 3D Kriging result failed. Output file not generated.");
            throw;
        }
    };
    // The names come from the specs filled in by the kriging run, which looks for these same files
    // afterwards.
    save(est.get(), ks->ResultFileNames.at(0));
    save(var.get(), ks->ResultFileNameVar);
    if (ns) {
        save(lower.get(), ks->ResultFileNames.at(1));
        save(upper.get(), ks->ResultFileNames.at(2));
    }
    return true;
}

// ---------------------------------------------------------------- transform table

void TekGSLibNSTransTable::Resize(int ALength)
{
    // The length is room for rows, while FCount says how many are in use; resizing leaves FCount
    // unchanged.
    FArrayLength = ALength;
    FOriginalValues.resize(size_t(ALength));
    FNormalScoreValues.resize(size_t(ALength));
}

void TekGSLibNSTransTable::Add(double AOriginal, double AScore)
{
    // Room grows by 100 rows at a time: adding row 101 to a table of length 100 makes it 200 long.
    if (FCount >= FArrayLength)
        Resize(FArrayLength + 100);
    FOriginalValues[size_t(FCount)] = AOriginal;
    FNormalScoreValues[size_t(FCount)] = AScore;
    ++FCount;
}

void TekGSLibNSTransTable::Assign(const TekGSLibNSTransTable *ASource)
{
    // A null source leaves the table as it is.
    if (ASource)
        *this = *ASource;
}

void TekGSLibNSTransTable::LoadFromFile(const QString &AFileName)
{
    TLineReader r(AFileName);
    // A file that cannot be opened leaves the present table untouched and raises no error, so
    // callers check beforehand that the file exists.
    if (!r.IsOpen())
        return;
    FCount = 0;
    Resize(100);
    QByteArray line;
    while (r.Next(line)) {
        double v[2];
        // Lines without two leading numbers are passed over and do not end the reading.
        if (ParseNumbers(line, v, 2) == 2)
            Add(v[0], v[1]);
    }
}

void TekGSLibNSTransTable::SaveToFile(const QString &AFileName) const
{
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw kv::EKvError(QString("Cannot create the transform table \"%1\"").arg(AFileName));
    QByteArray data;
    // Stops at FCount, since the arrays may be longer than the filled part. The two blanks between
    // the numbers are what lets LoadFromFile split them again.
    for (int i = 0; i < FCount; ++i)
        data += (kvgslib::TablePicture(FOriginalValues[size_t(i)]) + "  "
                 + kvgslib::TablePicture(FNormalScoreValues[size_t(i)]))
                    .toLatin1()
                + "\r\n";
    if (f.write(data) < 0 || !f.commit())
        throw kv::EKvError(QString("Cannot write the transform table \"%1\"").arg(AFileName));
}

// ---------------------------------------------------------------- sgsim

TekGSLibProgramSGSIM::TekGSLibProgramSGSIM(const QString &AWorkingDir) : TekGSLibProgram(AWorkingDir)
{
    FExeFileName = "sgsim";
    FParameterFileName = "sgsim.par";
    FOutFileName = "sgsim.out";
    FShowWindow = 1;
}

QStringList TekGSLibProgramSGSIM::RunFiles() const
{
    return {FParameterFileName, FOutFileName, "sgsim.dbg"};
}

void TekGSLibProgramSGSIM::WriteParameterFile()
{
    const TekGSLibSimSpecs *ss = FSimSpecs;
    switch (ss->SimulationType) {
    case TekGSLibSimulationType::stCOLC: throw kv::EKvError("Colocated simulation not implemented yet");
    case TekGSLibSimulationType::stLVM: throw kv::EKvError("Local varying Mean not implemented yet");
    case TekGSLibSimulationType::stEXDR: throw kv::EKvError("External drift not implemented yet");
    default: break;
    }
    // In 2D the Z column is written as 0 and the Z axis as one node, matching nz = 1 when the
    // output is read.
    const bool is3D = FGSLibSession->Mode() == TekGSLibMode::gsli3D;
    // Values are read by position, so lines with "dummy" files must stay although their options
    // are off. The transform option is 0, which makes sgsim take the data as they come: they have
    // to be normal scores already. A simulation type other than stOK is written as 0, simple
    // kriging.
    QStringList l = {
        "",
        "GSLIB sgsim parameter file generated by Kalvora3D",
        "",
        "START OF PARAMETERS:",
        FDataFileName,
        is3D ? "1 2 3 4 0 0 5   //columns for X,Y,Z,vr,wt,sec.var, unc"
             : "1 2 0 4 0 0 5   //columns for X,Y,Z,vr,wt,sec.var, unc",
        G(ss->SearchTrimLower) + " " + G(ss->SearchTrimUpper) + "  //  trimming limits",
        "0         //transform the data (0=no, 1=yes)",
        "dummy     //file for output trans table",
        "0         //consider ref. dist (0=no, 1=yes)",
        "dummy     //file with ref. dist distribution",
        "1 2       //columns for vr and wt",
        "0.0 15.0  //zmin,zmax(tail extrapolation",
        "1 0.0     //lower tail option, parameter",
        "1 15.0    //upper tail option, parameter",
        QString::number(ss->KrigingDebugLevel),
        Path("sgsim.dbg"),
        Path("sgsim.out"),
        QString::number(ss->NumberOfRealizations),
        QString::number(ss->GridNodesX) + " " + F(ss->GridMinX, 2) + " " + F(ss->GridSizeX, 2),
        QString::number(ss->GridNodesY) + " " + F(ss->GridMinY, 2) + " " + F(ss->GridSizeY, 2),
        is3D ? QString::number(ss->GridNodesZ) + " " + F(ss->GridMinZ, 2) + " " + F(ss->GridSizeZ, 2)
             : QString("1 1 1"),
        QString::number(ss->RandomNumberSeed) + "       //random number seed",
        QString("%1 %2       //min and max original data for sim").arg(ss->SearchMinData).arg(ss->SearchMaxData),
        QString::number(ss->NumberOfSimulatedNodesToUse) + "       //number of simulated nodes to use",
        "0 //assign data to nodes (0=no, 1=yes)",
        "1  3 //multiple grid search (0=no, 1=yes),num",
        QString::number(ss->SearchMaxOctant),
        F(ss->SearchRadX, 2) + " " + F(ss->SearchRadY, 2) + " " + F(ss->SearchRadZ, 2)
            + "   //maximum search radii (hmax,hmin,vert) - SET AT MAX RANGE AS DEAFULT",
        F(ss->SearchAngle1, 2) + " " + F(ss->SearchAngle2, 2) + " " + F(ss->SearchAngle3, 2)
            + " //angles for search ellipsoid",
        "101    101    11                //size of covariance lookup table",
        QString(ss->SimulationType == TekGSLibSimulationType::stOK ? "1" : "0")
            + " 0  0  //SimulationType, Colocorr, Varred",
        "dummy //file with LVM, EXDR, or COLC variable",
        "0     //column for secondary variable",
        QString::number(FVarioMod->Structures()->Count()) + " " + F(FVarioMod->VarioModSpecs()->Nugget(), 4)};
    // Must follow the line with the structure count directly, as the last part of the file.
    AppendStructureLines(l, FVarioMod->Structures(), false);
    WriteLines(Path(FParameterFileName), l);
}

bool TekGSLibProgramSGSIM::Execute()
{
    // The base class deletes just the parameter and output files, so the debug file is removed
    // here.
    QFile::remove(Path("sgsim.dbg"));
    if (!TekGSLibProgram::Execute())
        return false;
    const QString out = Path("sgsim.out");
    if (!QFile::exists(out)) {
        ShowError("Simulation failed. Output file does not exist");
        return false;
    }
    const TekGSLibSimSpecs *ss = FSimSpecs;
    const bool is3D = FGSLibSession->Mode() == TekGSLibMode::gsli3D;
    const int nx = ss->GridNodesX, ny = ss->GridNodesY, nz = is3D ? ss->GridNodesZ : 1;
    const TGridValueType type = is3D ? TGridValueType::gvtSingle : TGridValueType::gvtDouble;
    TGrid grid(type);
    grid.InitGrid(ss->GridMinX, ss->GridMinY, is3D ? ss->GridMinZ : 0.0, ss->GridMinX + (nx - 1) * ss->GridSizeX,
                  ss->GridMinY + (ny - 1) * ss->GridSizeY, is3D ? ss->GridMinZ + (nz - 1) * ss->GridSizeZ : 0.0, nx, ny,
                  nz, true, type);
    TLineReader r(out);
    QByteArray line;
    // The header is taken as four lines, so numbers are expected from the fifth line on.
    for (int i = 0; i < 4; ++i)
        r.Next(line);
    // One number per node, in whatever line layout.
    std::vector<double> buf(64);
    // The numbers of the current line and how many of them have been handed out; equal counts mean
    // that a new line is needed.
    int have = 0, used = 0;
    // Hands out one number per call and fetches a line when the last one is used up, so "0.1 0.2"
    // followed by "0.3" serves three nodes. Blank lines are skipped, a line starting with text
    // ends the data, and a line can supply at most 64 numbers, the size of the buffer.
    auto next = [&](double &v) {
        while (used >= have) {
            if (!r.Next(line))
                return false;
            if (line.trimmed().isEmpty())
                continue;
            have = ParseNumbers(line, buf.data(), int(buf.size()));
            used = 0;
            if (have == 0)
                return false;
        }
        v = buf[size_t(used++)];
        return true;
    };
    // Takes nx * ny * nz numbers, the amount of one realization, with X running fastest.
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                double v;
                // Unlike the kriging reader, a missing number is an error here and not a blank
                // node: with values not tied to lines, a gap would shift the ones after it. The
                // grid is saved after the loops, so no partial result is written.
                if (!next(v))
                    throw EConvertError(QString("The simulation output \"%1\" ends or holds no number at node %2 %3 %4")
                                            .arg(out)
                                            .arg(x)
                                            .arg(y)
                                            .arg(z));
                if (v == -999)
                    grid.SetValueBlank(x, y, z);
                else
                    grid.SetValue(x, y, z, v);
            }
    if (is3D)
        grid.SaveGRD3Binary(ss->ResultFileName);
    else
        grid.SaveSurferBinary7(ss->ResultFileName);
    return true;
}

// ---------------------------------------------------------------- nscore

TekGSLibProgramNSCORE::TekGSLibProgramNSCORE(const QString &AWorkingDir) : TekGSLibProgram(AWorkingDir)
{
    FExeFileName = "nscore";
    FParameterFileName = "nscore.par";
    FOutFileName = "nscore.out";
    FShowWindow = 1;
}

QStringList TekGSLibProgramNSCORE::RunFiles() const
{
    return {FParameterFileName, FOutFileName, "nscore.trn", "nscore.dbg"};
}

void TekGSLibProgramNSCORE::WriteParameterFile()
{
    // The data file has its value in column 4 and a variance in column 5; the 0 between them means
    // no weights. The transformation table goes to a file of its own, which Execute loads after
    // the run.
    WriteLines(Path(FParameterFileName), {"", "GSLIB NSCORE parameter file generated by Kalvora3D", "",
                                          "START OF PARAMETERS:", FDataFileName + "     -file with data",
                                          "4   0  5                 -  columns for variable,weight,variance",
                                          "-1.0e21   1.0e21         -  trimming limits",
                                          "0                        -1=transform according to specified ref. dist.",
                                          "dummy.out                -  file with reference dist.",
                                          "1   2                    -  columns for variable and weight",
                                          Path("nscore.out") + "          -file for output",
                                          Path("nscore.trn") + "          -file for output transformation table"});
}

bool TekGSLibProgramNSCORE::Execute()
{
    QFile::remove(Path("nscore.dbg"));
    // A table of an earlier run must not pass for this run's.
    QFile::remove(Path(FNSTransTableFileName));
    if (!TekGSLibProgram::Execute())
        return false;
    // The table is what this run is for, so its absence is a failure even when the program itself
    // ended well.
    if (!QFile::exists(Path(FNSTransTableFileName))) {
        ShowError("Could not read Normal Score Transform Table. File does not exist");
        return false;
    }
    FNSTransTable.LoadFromFile(Path(FNSTransTableFileName));
    return true;
}

TqmCoords *TekGSLibProgramNSCORE::TransformedCoords()
{
    // Read on demand and then kept: once the list has points it is returned without looking at the
    // file again.
    if (!FTransformedCoords.IsEmpty())
        return &FTransformedCoords;
    const QString out = Path("nscore.out");
    if (!QFile::exists(out)) {
        ShowError("Could not read Normal Score Transformed data. Output file does not exist");
        // The caller gets an empty list and never a null pointer.
        return &FTransformedCoords;
    }
    TLineReader r(out);
    QByteArray line;
    // Eight columns make a GEO-EAS header of ten lines: the title, the count and eight names.
    for (int i = 0; i < 10; ++i)
        r.Next(line);
    while (r.Next(line)) {
        double v[8];
        if (ParseNumbers(line, v, 8) < 8)
            continue;
        // The first three numbers are the coordinates, the sixth becomes the point's value and the
        // seventh its STD. The line "10 20 5 3.1 0.2 -0.4 0.1 0" gives a point at 10, 20, 5 with
        // value -0.4 and STD 0.1.
        FTransformedCoords.AddNew(v[0], v[1], v[2], v[5])->SetSTD(v[6]);
    }
    return &FTransformedCoords;
}

// ---------------------------------------------------------------- backtr

TekGSLibProgramBACKTR::TekGSLibProgramBACKTR(const QString &AWorkingDir)
    : TekGSLibProgram(AWorkingDir),
      FDataMin(std::numeric_limits<double>::denorm_min()),
      FDataMax(std::numeric_limits<double>::max())
{
    // The data limits set above run from the smallest positive double to the largest one;
    // WriteParameterFile passes them to backtr as the minimum and maximum data value.
    FExeFileName = "backtr";
    FParameterFileName = "backtr.par";
    FOutFileName = "backtr.out";
    FShowWindow = 1;
}

QStringList TekGSLibProgramBACKTR::RunFiles() const
{
    return {FParameterFileName, FOutFileName, "backtr.trn", "backtr.dbg"};
}

void TekGSLibProgramBACKTR::WriteParameterFile()
{
    // The columns of the variable and its variance are members because the input layout depends on
    // who produced the file. The table named here is an input, written by Execute just before the
    // program starts.
    WriteLines(
        Path(FParameterFileName),
        {"", "GSLIB BACKTR parameter file generated by Kalvora3D", "",
         "START OF PARAMETERS:", FDataFileName + "       - file with data",
         QString("%1  %2         -  column with Gaussian variable, variance").arg(FVariableColumn).arg(FVarianceColumn),
         "-1.0e21   1.0e21         - trimming limits", Path("backtr.out") + "         - file for output",
         Path("backtr.trn") + "         - file with input transformation table",
         F(FDataMin, 2) + "   " + F(FDataMax, 2) + "         -minimum and maximum data value",
         "1    0.0                 -lower tail option and parameter",
         "1   60.0                 -upper tail option and parameter"});
}

bool TekGSLibProgramBACKTR::Execute()
{
    QFile::remove(Path("backtr.dbg"));
    // Without a table there is nothing to map scores back with. This return comes before the base
    // class deletes old output, so an earlier backtr.out can still be there; the kt3d run deletes
    // that file itself before it starts.
    if (FNSTransTable.Count() == 0) {
        ShowError("Normal Score Transform Table is empty. Unable to run BACKTR");
        return false;
    }
    QFile::remove(Path(FNSTransTableFileName));
    // Has to be on disk before the base class starts the program. A table that cannot be written
    // throws, and backtr is not run.
    FNSTransTable.SaveToFile(Path(FNSTransTableFileName));
    // The output is left in backtr.out for the caller; nothing is read back here.
    return TekGSLibProgram::Execute();
}

// ---------------------------------------------------------------- varfit

TekGSLibProgramVarfit::TekGSLibProgramVarfit(const QString &AGamvOutFileName, TekGSLibSession *AGSLibSession)
    : TekGSLibProgram(AGSLibSession->WorkingDir()), FGamvOutFileName(AGamvOutFileName)
{
    FExeFileName = "varfit";
    FParameterFileName = "varfit.par";
    FOutFileName = "varfit.out";
    FShowWindow = 5;
    FGSLibSession = AGSLibSession;
}

void TekGSLibProgramVarfit::WriteParameterFile()
{
    const TekVarioModSpecs *ms = FGSLibSession->VarioMod()->VarioModSpecs();
    const TekVarioModStructures *st = FGSLibSession->VarioMod()->Structures();
    const QString B = "     ";
    // One structure is fitted, so the type comes from the first one; without any structure, type 1
    // (spherical) is used.
    const int code = st->Count() > 0 ? st->GetItem(0)->GSLibCode() : 1;
    // The largest distance is the lag count times the separation: 20 lags of 25 give 500. The
    // nugget is fitted only if the model already has one above zero. The gamv output is given by
    // its bare file name, so it must lie in the working folder, where the program runs.
    WriteLines(Path(FParameterFileName),
               {kvgslib::H(ms->Lags() * ms->LagSeparation()) + B + "10" + "//MAX_DISTANCE, MIN_NUMBER_OF_DATA_IN_PAIRS",
                "1" + B + kvgslib::H(FGSLibSession->DataSampVar()) + "//NUMBER_OF_ANGLES, VARIANCE",
                QString::number(code) + B + "//VARIOGRAM_TYPE [1]Sph [2]Exp [3]Gau [4]Power",
                QString(ms->Nugget() > 0 ? "1" : "0") + B + "0" + "  //FIT_NUGGET, NUGGET+SILL=VARIANCE",
                "4" + B + "  //WEIGHTING FUNCTION", "varfit.out  //Output from VarFit",
                QString::number(ms->Lags()) + B + "0" + "  //N_LAGS_1, DIRECTION_1",
                QFileInfo(FGamvOutFileName).fileName() + "  //Output from Gamv"});
}

void TekGSLibProgramVarfit::ApplyFit()
{
    QFile f(Path("varfit.out"));
    // Without a readable file the model stays as it is.
    if (!f.open(QIODevice::ReadOnly))
        return;
    QStringList lines;
    while (!f.atEnd())
        lines << QString::fromLatin1(f.readLine()).trimmed();
    // Lines count from 1 and items from 0, so item(5, 4) is the fifth word of the fifth line. A
    // missing line reads as empty and a missing item throws, just as text that is no number would.
    auto item = [&](int ALine, int AItem) {
        QStringList items = lines.value(ALine - 1).split(' ', Qt::SkipEmptyParts);
        if (AItem >= items.size())
            throw EConvertError(QString("'' is not a valid floating point value"));
        return items.at(AItem);
    };
    const int t = int(StrToFloat(item(5, 4), QLatin1Char('.')));
    double azimuth, nugget, contribution, range;
    // Type 4, the power model, has its values on other lines than the other types. Everything is
    // converted before the model is touched, so a file that cannot be read this way leaves the
    // variogram unchanged.
    if (t == 4) {
        azimuth = StrToFloat(item(6, 3), QLatin1Char('.'));
        nugget = StrToFloat(item(8, 3), QLatin1Char('.'));
        contribution = StrToFloat(item(9, 3), QLatin1Char('.'));
        range = StrToFloat(item(10, 3), QLatin1Char('.'));
    } else {
        range = StrToFloat(item(6, 2), QLatin1Char('.'));
        azimuth = StrToFloat(item(7, 3), QLatin1Char('.'));
        contribution = StrToFloat(item(9, 2), QLatin1Char('.'));
        nugget = StrToFloat(item(10, 3), QLatin1Char('.'));
    }
    TekVarioMod *vm = FGSLibSession->VarioMod();
    // The nugget belongs to the model as a whole and is set even when there is no structure to
    // take the other values.
    vm->VarioModSpecs()->SetNugget(nugget);
    if (vm->Structures()->Count() == 0)
        return;
    TekVarioModStructure *s = vm->Structures()->GetItem(0);
    s->SetContribution(contribution);
    s->SetAngle1(azimuth);
    s->SetHMax(range);
    // Both horizontal ranges get the one fitted range, which makes the structure isotropic in
    // plan. The vertical range, the type and any further structures keep their values.
    s->SetHMin(range);
}

bool TekGSLibProgramVarfit::Execute()
{
    const bool ok = TekGSLibProgram::Execute();
    // The result tells whether the program ran, not whether the model changed: without an output
    // file the fit is skipped and the model stays as it was.
    if (ok && QFile::exists(Path("varfit.out")))
        ApplyFit();
    return ok;
}
