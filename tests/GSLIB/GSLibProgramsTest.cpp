// Parameter files of the program wrappers, the runner (stop, missing
// programs, stale files) and the session's kriging and simulation runs
// with our programs.
#include "kvGSLibDataFile.h"
#include "kvGSLibPrograms.h"
#include "kvGSLibSession.h"
#include "kvGSLibTransforms.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmTypes.h"
#include "TestUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Splits at CRLF and drops only the empty piece after the final line end, so empty lines inside
// the file keep their index. A file with bare LF ends would come back as one line, so the size
// checks also prove the line ends.
QStringList ParLines(const QString &AFile)
{
    QStringList l = QString::fromUtf8(kvtest::readFile(AFile)).split("\r\n");
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// Gives each test its own work folder, the real programs as default and a list of the messages
// shown. A test that needs a failing or scripted program switches the folder itself, and TearDown
// puts the global settings back.
class GSLibRuns : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a folder to work in.
        ASSERT_TRUE(FDir.isValid());
        FWork = FDir.path() + "/work dir"; // blanks in the path
        QDir().mkpath(FWork);
        TekGSLibProgram::SetProgramFolder(kvtest::binDir());
        FPrev = SetMessageDlgHandler([this](const QString &t, TMsgDlgType, TMsgDlgButtons) {
            FMessages << t;
            return TModalResult::mrOk;
        });
    }
    void TearDown() override
    {
        SetMessageDlgHandler(FPrev);
        TekGSLibProgram::SetProgramFolder(QString());
    }
    // A program folder holding only a shell script under the given name.
    QString FakeProgram(const QString &AName, const QString &AScript)
    {
        // Every call uses the same folder: a second script of the same name replaces the first,
        // while scripts under other names stay beside it.
        const QString folder = FDir.path() + "/fake";
        QDir().mkpath(folder);
        QFile f(folder + "/" + AName);
        f.open(QIODevice::WriteOnly);
        f.write(("#!/bin/sh\n" + AScript + "\n").toUtf8());
        f.close();
        // The script needs the execute right to be started. It is closed before that, since Linux
        // refuses to execute a file still open for writing.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return folder;
    }
    // Appends n points with z = 0 whose values lie within 2 of the offset, so between 8 and 12 by
    // default. The seed makes the set repeatable. A session run empties the points, so call this
    // again before each run that needs data.
    void FillPoints(TekGSLibSession &s, int n, unsigned seed, double offset = 10.0)
    {
        std::mt19937 gen(seed);
        std::uniform_real_distribution<double> u(0, 1000);
        for (int i = 0; i < n; ++i) {
            double x = u(gen), y = u(gen);
            s.CoordAddNew(x, y, 0, offset + std::sin(x / 150.0) + std::cos(y / 200.0));
        }
    }
    // Adds a structure without clearing existing ones, so a second call on the same session would
    // stack another. One call gives a total sill of 0.05 + 1.0 = 1.05, reached at 400 in every
    // direction.
    void SetModel(TekGSLibSession &s)
    {
        s.VarioMod()->VarioModSpecs()->SetNugget(0.05);
        auto *st = new TekVarioModStructure();
        st->SetContribution(1.0);
        st->SetHMax(400);
        st->SetHMin(400);
        st->SetHVert(400);
        s.VarioMod()->Structures()->Add(st);
    }
    // Starts from SetDefault, so callers set kriging type, variance flag and other changes after
    // this call or lose them. The nodes span 0 to 1000 with both ends included, for example 11
    // nodes at a spacing of 100, and nx and ny must be at least 2.
    void SetGrid(TekGSLibKrigingSpecs *ks, int nx, int ny)
    {
        ks->SetDefault();
        ks->SearchRadX = ks->SearchRadY = ks->SearchRadZ = 300;
        ks->SearchMaxData = 16;
        ks->SearchMinData = 1;
        ks->SearchBlockX = ks->SearchBlockY = ks->SearchBlockZ = 1;
        ks->GridNodesX = nx;
        ks->GridNodesY = ny;
        ks->GridMinX = 0;
        ks->GridMinY = 0;
        ks->GridSizeX = 1000.0 / (nx - 1);
        ks->GridSizeY = 1000.0 / (ny - 1);
    }

    QTemporaryDir FDir;
    QString FWork;
    QStringList FMessages;
    TMessageDlgHandler FPrev;
};

TEST_F(GSLibRuns, ParameterFilesOfTheWrappers)
{
    // Without programs every run fails at once and leaves its parameter file.
    TekGSLibProgram::SetProgramFolder(FDir.path() + "/no programs");
    TekGSLibSession s(nullptr, FWork);
    s.KrigingSpecs()->ResultFileNames = {FWork + "/est.grd"};

    TekGSLibProgramGAMV gamv(&s);
    gamv.SetDataFileName("/d/GSLIBData.dat");
    EXPECT_FALSE(gamv.Execute());
    QStringList l = ParLines(FWork + "/gamv.par");
    ASSERT_EQ(l.size(), 16);
    // Indexes count from 0, so this is the fifth line of the file. In 2D the column for Z is
    // written as 0; the 3D case below names column 3.
    EXPECT_EQ(l[4], "1 2 0  //iColX, iColY");
    EXPECT_EQ(l[6], "-1E21 1E21  //Trimmin Limits (min/max)");
    EXPECT_EQ(l[7], FWork + "/gamv.out  //Output File");
    EXPECT_EQ(l[12], "0.00 90.00 100000.00 0.00 90.00 100000.00  //azm, atol, banwh, dip, dtol, bandwd");
    s.SetMode(TekGSLibMode::gsli3D);
    s.VarioExp()->VarioExpSpecs()->SetLagSeparation(12.345);
    TekGSLibProgramGAMV gamv3(&s);
    gamv3.Execute();
    l = ParLines(FWork + "/gamv.par");
    EXPECT_EQ(l[4], "1 2 3  //iColX, iColY, iColZ");
    // The separation is written with two decimals, so 12.345 appears as 12.35.
    EXPECT_EQ(l[9], "12.35 //Lag Seperation");

    TekGSLibProgramVMODEL vm(FWork);
    vm.SetGSLibSession(&s);
    vm.Execute();
    l = ParLines(FWork + "/vmodel.par");
    // Comparing the whole tail from the fifth line on also proves that nothing follows these three
    // lines.
    EXPECT_EQ(l.mid(4), QStringList({"1 20", "0.0000 0.0000 500.0000", "0 0.0000"}));

    s.SetMode(TekGSLibMode::gsli2D);
    TekGSLibProgramKT3D kt(FWork);
    kt.SetGSLibSession(&s);
    kt.SetKrigingSpecs(s.KrigingSpecs());
    kt.SetVarioMod(s.VarioMod());
    kt.SetDataFileName(FWork + "/GSLIBData.dat");
    EXPECT_FALSE(kt.Execute());
    l = ParLines(FWork + "/kt3d.par");
    // Without structures the file ends after the nugget line, at 26 lines. Each structure adds two
    // lines, so the two added below give 30.
    ASSERT_EQ(l.size(), 26);
    EXPECT_EQ(l[5], "0 0      -   trimming limits"); // settings never filled
    // This line holds node count, origin and spacing in Z. It reads 1 1 1 in 2D, while the 3D test
    // further down finds "3 -20.0000 10.0000" in the same place.
    EXPECT_EQ(l[14], "1 1 1");
    EXPECT_EQ(l[20], "0 0      -0=SK,1=OK,2=non-st SK,3=exdrift");
    SetModel(s);
    // A second structure left at its defaults shows that the count in the nugget line follows the
    // list, hence "2 0.0500".
    s.VarioMod()->Structures()->Add(new TekVarioModStructure());
    s.KrigingSpecs()->KrigingType = TekGSLibKrigingType::ktOK;
    EXPECT_FALSE(kt.Execute());
    l = ParLines(FWork + "/kt3d.par");
    ASSERT_EQ(l.size(), 30);
    EXPECT_EQ(l[20], "1 0      -0=SK,1=OK,2=non-st SK,3=exdrift");
    EXPECT_EQ(l[25], "2 0.0500      -nst, nugget effect");
    EXPECT_EQ(l[26], "1 1.0000 0.0000 0.0000 0.0000       -it,cc,ang1,ang2,ang3");
    EXPECT_EQ(l[27], "400.0000 400.0000 400.0000      -a_hmax, a_hmin, a_vert");

    TekGSLibProgramSGSIM sg(FWork);
    sg.SetGSLibSession(&s);
    sg.SetSimSpecs(s.SimSpecs());
    sg.SetVarioMod(s.VarioMod());
    EXPECT_FALSE(sg.Execute());
    l = ParLines(FWork + "/sgsim.par");
    // No data file name was set on this wrapper. The line stays in the file but is empty, so the
    // lines after it keep their positions.
    EXPECT_EQ(l[4], "");
    EXPECT_EQ(l[6], "-1E21 1E21  //  trimming limits");
    EXPECT_EQ(l[21], "1 1 1");
    // This simulation type raises an exception, where a program that cannot start only makes
    // Execute return false.
    s.SimSpecs()->SimulationType = TekGSLibSimulationType::stLVM;
    try {
        sg.Execute();
        // Reached only when Execute returns normally, which would mean the unsupported type was
        // accepted.
        FAIL() << "no error";
    } catch (const kv::EKvError &e) {
        EXPECT_EQ(e.Message(), "Local varying Mean not implemented yet");
    }

    // varfit: maximum distance in the H picture, nugget flag.
    s.VarioMod()->VarioModSpecs()->SetLags(20);
    s.VarioMod()->VarioModSpecs()->SetLagSeparation(500);
    TekGSLibProgramVarfit vf(FWork + "/gamv.out", &s);
    vf.Execute();
    l = ParLines(FWork + "/varfit.par");
    ASSERT_EQ(l.size(), 8);
    // The distance is lags times separation, 20 * 500 = 10000. With a separation of 0.025 below it
    // is 0.5, which is written without the leading zero as ".5".
    EXPECT_TRUE(l[0].startsWith("10000     10//")) << l[0].toStdString();
    // The leading 1 stands for the nugget of 0.05 that SetModel set; after SetNugget(0) the same
    // line starts with 0.
    EXPECT_TRUE(l[3].startsWith("1     0")) << l[3].toStdString();
    // The wrapper was given a full path but writes the bare file name, which only resolves from
    // the folder holding gamv.out.
    EXPECT_EQ(l[7], "gamv.out  //Output from Gamv");
    s.VarioMod()->VarioModSpecs()->SetLagSeparation(0.025);
    s.VarioMod()->VarioModSpecs()->SetNugget(0);
    vf.Execute();
    l = ParLines(FWork + "/varfit.par");
    EXPECT_TRUE(l[0].startsWith(".5     10")) << l[0].toStdString();
    EXPECT_TRUE(l[3].startsWith("0     0"));

    // backtr with an empty table never starts.
    TekGSLibProgramBACKTR bt(FWork);
    EXPECT_FALSE(bt.Execute());
    // The table is checked before the parameter file is written, unlike the wrappers above, which
    // leave their file behind when the program is missing.
    EXPECT_FALSE(QFile::exists(FWork + "/backtr.par"));
    EXPECT_TRUE(FMessages.contains("Normal Score Transform Table is empty. Unable to run BACKTR"));
}

TEST_F(GSLibRuns, TransformTableFile)
{
    TekGSLibNSTransTable t;
    t.Add(1, -1);
    t.Add(2, 0);
    t.Add(3, 1);
    t.SaveToFile(FWork + "/t.trn");
    EXPECT_EQ(ParLines(FWork + "/t.trn"), QStringList({"1  -1", "2  0", "3  1"}));
    EXPECT_EQ(t.OrgDataMin(), 1);
    EXPECT_EQ(t.OrgDataMax(), 3);
    QStringList many;
    // These lines use a single blank, bare LF ends and no final line end, while SaveToFile writes
    // two blanks and CRLF. The loader has to take this form as well.
    for (int i = 0; i < 250; ++i)
        many << QString("%1 %2").arg(i).arg(i * 0.01);
    kvtest::writeFile(FWork + "/m.trn", many.join("\n").toUtf8());
    TekGSLibNSTransTable m;
    m.LoadFromFile(FWork + "/m.trn");
    EXPECT_EQ(m.Count(), 250);
    // The array is longer than its content: 250 entries sit in a length of 300. Use Count, not
    // ArrayLength, as the bound when walking the entries.
    EXPECT_EQ(m.ArrayLength(), 300);
}

TEST_F(GSLibRuns, StopEndsTheProgramAndLeavesNoFiles)
{
    // The script writes a partial result beside the parameter file it gets as $1, quoted because
    // of the blank in the path. exec turns the shell itself into sleep, so ending the started
    // process leaves no child running.
    TekGSLibProgram::SetProgramFolder(
        FakeProgram("kt3d", "echo partial > \"$(dirname \"$1\")/kt3d.out\"\nexec sleep 3600"));
    TekGSLibSession s(nullptr, FWork);
    s.KrigingSpecs()->SetDefault();
    s.KrigingSpecs()->ResultFileNames = {FWork + "/est.grd"};
    QElapsedTimer t;
    bool stopAsked = false;
    qint64 askedAt = 0;
    // The 300 ms give the program time to start and write its partial file. Once the stop is asked
    // the answer stays true, and askedAt keeps the first moment.
    s.SetAbort([&] {
        if (!stopAsked && t.elapsed() > 300) {
            stopAsked = true;
            askedAt = t.elapsed();
        }
        return stopAsked;
    });
    // The abort callback reads this timer, so it must be running before ExecuteKriging can call
    // it.
    t.start();
    s.CoordAddNew(1, 2, 3, 4);
    EXPECT_FALSE(s.ExecuteKriging(nullptr));
    // Measured from the request and not from the start, so the 300 ms of waiting do not count.
    const qint64 stopped = t.elapsed() - askedAt;
    EXPECT_TRUE(stopAsked);
    // The program sleeps for an hour: only a stop ends it this soon.
    EXPECT_LT(stopped, 120000 * kvtest::timeFactor()) << "the program was not stopped";
    std::cout << "stopped " << stopped << " ms after the request\n";
    // Only the session's data file remains; nothing of the run.
    EXPECT_EQ(QDir(FWork).entryList(QDir::Files), QStringList({"GSLIBData.dat"}));
    EXPECT_FALSE(QFile::exists(FWork + "/est.grd"));
}

TEST_F(GSLibRuns, FailuresAreReportedAndNeverPassStaleResults)
{
    TekGSLibSession s(nullptr, FWork);
    SetGrid(s.KrigingSpecs(), 5, 5);
    SetModel(s);
    s.KrigingSpecs()->ResultFileNames = {FWork + "/est.grd"};
    // Left-overs of an earlier run.
    kvtest::writeFile(FWork + "/kt3d.out", "old");
    kvtest::writeFile(FWork + "/backtr.out", "old");
    kvtest::writeFile(FWork + "/est.grd", "old result");

    // A program that ends with 0 but writes nothing.
    TekGSLibProgram::SetProgramFolder(FakeProgram("kt3d", "exit 0"));
    FillPoints(s, 5, 1);
    EXPECT_FALSE(s.ExecuteKriging(nullptr));
    // An old kt3d.out was lying in the folder. The message shows that it was deleted before the
    // start; otherwise the exit code 0 would have let it pass as this run's output.
    EXPECT_TRUE(FMessages.contains("Kriging failed. Output file does not exist"));
    EXPECT_FALSE(QFile::exists(FWork + "/backtr.out"));
    // Working files are cleared before a run, but the destination is only replaced by a finished
    // result, so the old content survives.
    EXPECT_EQ(kvtest::readFile(FWork + "/est.grd"), "old result");
    EXPECT_EQ(s.Coords()->Count(), 0); // cleared also after a failure

    // A failing program: no result touched.
    TekGSLibProgram::SetProgramFolder(FakeProgram("kt3d", "exit 3"));
    // The previous run emptied the session's points, so they are filled in again.
    FillPoints(s, 5, 1);
    EXPECT_FALSE(s.ExecuteKriging(nullptr));
    EXPECT_EQ(kvtest::readFile(FWork + "/est.grd"), "old result");

    // Normal scores without a back-transformed file are a failure, not an
    // estimate of 0 everywhere.
    TekGSLibProgram::SetProgramFolder(kvtest::binDir());
    s.KrigingSpecs()->DataTransform = TekDataTransformType::TransformNormalScore;
    // A normal score run takes three result names: the estimate, then the lower and the upper
    // limit.
    s.KrigingSpecs()->ResultFileNames = {FWork + "/est.grd", FWork + "/lo.grd", FWork + "/hi.grd"};
    FillPoints(s, 20, 2);
    FMessages.clear();
    // Kriging itself runs with the real programs here. Passing nullptr means that nobody writes
    // the back-transformed file, so the failure comes from that step alone.
    EXPECT_FALSE(s.ExecuteKriging(nullptr));
    EXPECT_EQ(FMessages, QStringList({"Back-transform of the kriging result failed. Output file not generated."}));
    EXPECT_EQ(kvtest::readFile(FWork + "/est.grd"), "old result");
}

TEST_F(GSLibRuns, KrigingWritesEstimateAndVarianceGrids)
{
    TekGSLibSession s(nullptr, FWork);
    TekGSLibKrigingSpecs *ks = s.KrigingSpecs();
    SetGrid(ks, 21, 11);
    ks->KrigingType = TekGSLibKrigingType::ktOK;
    ks->KrigingVariance = true;
    ks->SearchMinData = 3;
    ks->SearchRadX = ks->SearchRadY = ks->SearchRadZ = 120;
    ks->ResultFileNames = {FWork + "/est.grd"};
    ks->ResultFileNameVar = FWork + "/est_var.grd";
    SetModel(s);
    // Data only in the western half: eastern nodes stay blank.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> u(0, 400), v(0, 1000);
    for (int i = 0; i < 200; ++i) {
        // Separate initialisers fix the order of the two draws, which would be unspecified between
        // function arguments.
        double x = u(gen), y = v(gen);
        s.CoordAddNew(x, y, 0, 10 + x / 100.0);
    }
    ASSERT_TRUE(s.ExecuteKriging(nullptr));
    EXPECT_EQ(s.Coords()->Count(), 0);
    // The run resets the data mean together with the points, so nothing carries over into the next
    // data set.
    EXPECT_EQ(s.DataMean(), 0);
    TGrid est(FWork + "/est.grd");
    TGrid var(FWork + "/est_var.grd");
    ASSERT_EQ(est.NumNodesX(), 21);
    ASSERT_EQ(est.NumNodesY(), 11);
    // Node 20 lies at x = 1000. The data end at x = 400, which is 600 away and far outside the
    // search radius of 120.
    EXPECT_TRUE(est.NodeIsBlank(20, 5));
    EXPECT_TRUE(var.NodeIsBlank(20, 5));
    EXPECT_FALSE(est.NodeIsBlank(2, 5));
    // Node (x = 100, y = 500): the trend 10 + x/100 is reproduced closely.
    EXPECT_NEAR(est.GetValue(2, 5), 11.0, 0.1);
    EXPECT_GT(var.GetValue(2, 5), 0.0);
    // The bound is the total sill of the model, nugget 0.05 plus contribution 1.0.
    EXPECT_LT(var.GetValue(2, 5), 1.05);
    // The grid file read by GDAL gives the same node.
    if (kvtest::haveProgram("gdallocationinfo")) {
        QString out;
        // Row 5 is the middle one of 11 rows, so it is the same row counted from the north or from
        // the south (10 - 5 = 5) and needs no flip.
        kvtest::runProgram("gdallocationinfo", {"-valonly", FWork + "/est.grd", "2", "5"}, &out);
        // GDAL rows count from the north.
        EXPECT_NEAR(out.trimmed().toDouble(), est.GetValue(2, 5), 1e-9) << out.toStdString();
    }
    // Without the variance flag no variance grid is written.
    QFile::remove(FWork + "/est_var.grd");
    // The file name for the variance is still set, so the flag alone decides. The earlier file had
    // to be removed first, or the check at the end would find that one.
    ks->KrigingVariance = false;
    FillPoints(s, 50, 4);
    ASSERT_TRUE(s.ExecuteKriging(nullptr));
    EXPECT_FALSE(QFile::exists(FWork + "/est_var.grd"));
}

TEST_F(GSLibRuns, ThreeDimensionalResultsInNodeOrder)
{
    // A stand-in that writes the node's index as its estimate.
    TekGSLibProgram::SetProgramFolder(
        FakeProgram("kt3d", "{ printf 't\\r\\n2\\r\\ne\\r\\nv\\r\\n'; seq 0 59 | awk '{print $1\" 0.5\"}'; } > "
                            "\"$(dirname \"$1\")/kt3d.out\""));
    TekGSLibSession s(nullptr, FWork);
    s.SetMode(TekGSLibMode::gsli3D);
    // 5 * 4 nodes times the 3 levels set below make 60, which matches the values 0 to 59 printed
    // by the script. The Z settings follow this call because it resets the specs.
    SetGrid(s.KrigingSpecs(), 5, 4);
    s.KrigingSpecs()->GridNodesZ = 3;
    s.KrigingSpecs()->GridMinZ = -20;
    s.KrigingSpecs()->GridSizeZ = 10;
    s.KrigingSpecs()->KrigingVariance = true;
    s.KrigingSpecs()->ResultFileNames = {FWork + "/est.grd3"};
    s.KrigingSpecs()->ResultFileNameVar = FWork + "/var.grd3";
    ASSERT_TRUE(s.ExecuteKriging(nullptr));
    EXPECT_TRUE(ParLines(FWork + "/kt3d.par")[14].startsWith("3 -20.0000 10.0000"));
    TGrid g(FWork + "/est.grd3"), v(FWork + "/var.grd3");
    ASSERT_EQ(g.NumNodesZ(), 3);
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                // X runs fastest, then Y, then Z. The last node (4, 3, 2) gives 4 + 5 * (3 + 4 *
                // 2) = 59, so swapped axes would show up at once.
                EXPECT_EQ(g.GetValue(x, y, z), x + 5 * (y + 4 * z));
                // 0.5 has an exact binary form, so comparing for equality is sound even after
                // storage as float.
                EXPECT_EQ(v.GetValue(x, y, z), 0.5f);
            }
}

TEST_F(GSLibRuns, ThreeDimensionalSimulationConditionedOnPoints)
{
    TekGSLibSession s(nullptr, FWork);
    s.SetMode(TekGSLibMode::gsli3D);
    auto *st = new TekVarioModStructure();
    st->SetContribution(1.0);
    st->SetHMax(40);
    st->SetHMin(40);
    st->SetHVert(10);
    s.VarioMod()->Structures()->Add(st);
    TekGSLibSimSpecs *ss = s.SimSpecs();
    ss->GridNodesX = 12;
    ss->GridNodesY = 10;
    ss->GridNodesZ = 4;
    ss->GridSizeZ = 2;
    ss->SearchRadX = ss->SearchRadY = 60;
    ss->SearchRadZ = 15;
    ss->ResultFileName = FWork + "/sim.grd3";
    // A datum on node (3, 2, 1) is reproduced there, up to the default
    // measurement variance (0.0001) the data file gives it.
    s.CoordAddNew(30, 20, 2, 1.75);
    ASSERT_TRUE(s.ExecuteSimulation());
    EXPECT_EQ(s.Coords()->Count(), 0);
    TGrid g(FWork + "/sim.grd3");
    ASSERT_EQ(g.NumNodesZ(), 4);
    EXPECT_NEAR(g.GetValue(3, 2, 1), 1.75, 0.05);
    // The far corner lies about 106 from the only datum in plan, beyond the search radius of 60,
    // and still gets a simulated value. Kriging would leave such a node blank.
    EXPECT_FALSE(g.NodeIsBlank(11, 9, 3));
}

TEST_F(GSLibRuns, TransformsAroundKriging)
{
    // Log10: -999 stays unestimated, values come back in data units.
    kvtest::writeFile(FWork + "/in.out", "t\r\n2\r\ne\r\nv\r\n2 0.25\r\n-999 -999\r\n");
    ASSERT_TRUE(TekGSLibLog10DataTransform::BackTrans(FWork + "/in.out", FWork + "/back.out"));
    QStringList l = ParLines(FWork + "/back.out");
    ASSERT_EQ(l.size(), 6);
    QStringList a = l[4].simplified().split(' '), b = l[5].simplified().split(' ');
    EXPECT_NEAR(a[0].toDouble(), 100.0, 1e-12);
    // The second column is not simply raised to a power of ten: 10^0.25 would be about 1.78, but
    // 0.25 comes back as 10.
    EXPECT_NEAR(a[1].toDouble(), 10.0, 1e-12);
    // The marker for an unestimated node passes through unchanged; transformed like a value it
    // would collapse to 0.
    EXPECT_EQ(b[0].toDouble(), -999.0);
    QString msg;
    TqmCoords pts;
    pts.AddNew(0, 0, 0, 1);
    pts.AddNew(0, 0, 0, 10);
    pts.AddNew(0, 0, 0, -5);
    EXPECT_FALSE(TekGSLibLog10DataTransform::CheckCanBeTransformed(&pts, msg));
    // The index in the message counts from 1, so [3] is the point pts[2].
    EXPECT_EQ(msg, "Value <= 0 encountered at index [3].");
    TekGSLibLog10DataTransform::ForwardTrans(&pts);
    EXPECT_EQ(pts[1]->Value(), 1);
    // ForwardTrans does not refuse a value that has no logarithm but stores 0, the same result as
    // for a value of 1. Callers therefore need CheckCanBeTransformed first.
    EXPECT_EQ(pts[2]->Value(), 0);

    // Log10 through a whole kriging run: blank nodes stay blank.
    TekGSLibSession s(nullptr, FWork);
    SetGrid(s.KrigingSpecs(), 11, 11);
    s.KrigingSpecs()->SearchRadX = s.KrigingSpecs()->SearchRadY = s.KrigingSpecs()->SearchRadZ = 150;
    s.KrigingSpecs()->KrigingType = TekGSLibKrigingType::ktOK;
    s.KrigingSpecs()->DataTransform = TekDataTransformType::TransformLog10;
    s.KrigingSpecs()->ResultFileNames = {FWork + "/log.grd"};
    SetModel(s);
    // The points are added as logarithms already, because the session is only given the way back.
    // They cover x from 10 to 300 and y from 10 to 90, which leaves node (10, 10) at (1000, 1000)
    // without data.
    for (int i = 0; i < 30; ++i)
        s.CoordAddNew(10 + i * 10, 10 + (i % 5) * 20, 0, std::log10(50.0 + i));
    ASSERT_TRUE(s.ExecuteKriging(
        [](const QString &in, const QString &out) { TekGSLibLog10DataTransform::BackTrans(in, out); }));
    TGrid g(FWork + "/log.grd");
    EXPECT_TRUE(g.NodeIsBlank(10, 10));
    EXPECT_FALSE(g.NodeIsBlank(1, 1));
    // The logarithms lie between about 1.7 and 1.9, so a value above 40 also proves that the
    // back-transform took place.
    EXPECT_GT(g.GetValue(1, 1), 40.0);
    EXPECT_LT(g.GetValue(1, 1), 90.0);

    // Normal scores: forward with nscore, kriging, back with backtr.
    TekGSLibNormalScoreDataTransform ns(FWork);
    TqmCoords data;
    std::mt19937 gen(8);
    std::lognormal_distribution<double> ln(2.0, 0.5);
    std::uniform_real_distribution<double> u(0, 1000);
    for (int i = 0; i < 150; ++i)
        data.AddNew(u(gen), u(gen), 0, ln(gen));
    // The range has to be taken before ForwardTrans, which replaces the values with their normal
    // scores.
    double lo = 1e300, hi = -1e300;
    for (const TqmCoord *c : data) {
        lo = std::min(lo, c->Value());
        hi = std::max(hi, c->Value());
    }
    TqmCoords none;
    EXPECT_FALSE(TekGSLibNormalScoreDataTransform::CheckCanBeTransformed(&none, msg));
    EXPECT_EQ(msg, "No data");
    ASSERT_TRUE(ns.ForwardTrans(&data));
    // The draws are distinct, so each of the 150 points has its own table entry.
    EXPECT_EQ(ns.NSTransTable()->Count(), 150);
    EXPECT_NEAR(ns.NSTransTable()->OrgDataMin(), lo, 1e-12 * lo);
    TekGSLibSession s2(nullptr, FWork);
    SetGrid(s2.KrigingSpecs(), 11, 11);
    s2.KrigingSpecs()->KrigingVariance = true;
    s2.KrigingSpecs()->DataTransform = TekDataTransformType::TransformNormalScore;
    s2.KrigingSpecs()->ResultFileNames = {FWork + "/ns.grd", FWork + "/ns_025.grd", FWork + "/ns_975.grd"};
    s2.KrigingSpecs()->ResultFileNameVar = FWork + "/ns_var.grd";
    auto *st = new TekVarioModStructure();
    st->SetContribution(1.0);
    st->SetHMax(300);
    st->SetHMin(300);
    s2.VarioMod()->Structures()->Add(st);
    s2.CoordsAddNew(&data);
    // The callback must use the same ns object that transformed the data, since its table leads
    // back to data units. The Log10 version needs no table and is called without an object.
    ASSERT_TRUE(s2.ExecuteKriging([&](const QString &in, const QString &out) { ns.BackTrans(in, out); }));
    TGrid e(FWork + "/ns.grd"), lower(FWork + "/ns_025.grd"), upper(FWork + "/ns_975.grd");
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x) {
            if (e.NodeIsBlank(x, y))
                continue;
            // The back-transform may go somewhat past the data in the tails, so 10 percent is
            // allowed at each end: a smallest value of 2 would permit 1.8.
            EXPECT_GE(e.GetValue(x, y), lo - 0.1 * std::abs(lo) - 1e-9);
            EXPECT_LE(e.GetValue(x, y), hi + 0.1 * std::abs(hi) + 1e-9);
            // The limits bracket the estimate in normal scores, and a rising transform keeps that
            // order in data units.
            EXPECT_LE(lower.GetValue(x, y), e.GetValue(x, y) + 1e-9);
            EXPECT_GE(upper.GetValue(x, y), e.GetValue(x, y) - 1e-9);
        }
    EXPECT_TRUE(QFile::exists(FWork + "/ns_var.grd"));

    // A failing nscore stops the transform: the points stay as they were.
    TekGSLibProgram::SetProgramFolder(FakeProgram("nscore", "exit 1"));
    TqmCoords keep;
    keep.AddNew(1, 2, 0, 5);
    keep.AddNew(3, 4, 0, 7);
    TekGSLibNormalScoreDataTransform failing(FWork);
    EXPECT_FALSE(failing.ForwardTrans(&keep));
    EXPECT_EQ(keep[0]->Value(), 5);
    EXPECT_EQ(keep[1]->Value(), 7);
}

TEST_F(GSLibRuns, VariogramsAndSimulationThroughTheWrappers)
{
    TekGSLibSession s(nullptr, FWork);
    FillPoints(s, 120, 9);
    // The gamv wrapper reads an existing data file, so it is saved here by hand. Its output
    // gamv.out is in turn what varfit reads below, so the order of these steps matters.
    s.SaveGslibDataFile(FWork + "/GSLIBData.dat");
    s.VarioExp()->VarioExpSpecs()->SetLagSeparation(50);
    TekGSLibProgramGAMV gamv(&s);
    gamv.SetDataFileName(FWork + "/GSLIBData.dat");
    ASSERT_TRUE(gamv.Execute());
    EXPECT_EQ(gamv.VarioLagList()->Count(), 22); // 20 lags and the two ends

    SetModel(s);
    TekGSLibProgramVMODEL vm(FWork);
    vm.SetGSLibSession(&s);
    ASSERT_TRUE(vm.Execute());
    ASSERT_EQ(vm.VarioLagList()->Count(), 22);
    // The model is 0 at distance zero even with a nugget of 0.05, which only counts for distances
    // above zero.
    EXPECT_EQ(vm.VarioLagList()->GetItem(0)->Variance(), 0.0);
    EXPECT_NEAR(vm.VarioLagList()->GetItem(21)->Variance(), 1.05, 1e-12); // beyond the range

    s.VarioMod()->VarioModSpecs()->SetLags(20);
    s.VarioMod()->VarioModSpecs()->SetLagSeparation(50);
    TekGSLibProgramVarfit vf(FWork + "/gamv.out", &s);
    ASSERT_TRUE(vf.Execute());
    // varfit writes its fit into the session's own model, so the structure added by SetModel is
    // looked at again here. Both horizontal ranges get the same fitted value.
    const TekVarioModStructure *st = s.VarioMod()->Structures()->GetItem(0);
    EXPECT_GT(st->HMax(), 0);
    EXPECT_EQ(st->HMax(), st->HMin());
    EXPECT_EQ(st->HVert(), 400); // kept
    EXPECT_GT(st->Contribution(), 0);

    // Simulation: one realization read into the grid; a failed second run
    // never passes the first one off as new.
    s.SimSpecs()->GridNodesX = 30;
    s.SimSpecs()->GridNodesY = 20;
    s.SimSpecs()->NumberOfRealizations = 2;
    s.SimSpecs()->ResultFileName = FWork + "/sim.grd";
    ASSERT_TRUE(s.ExecuteSimulation());
    TGrid g(FWork + "/sim.grd");
    EXPECT_EQ(g.NumNodesX(), 30);
    EXPECT_EQ(g.NumNodesY(), 20);
    EXPECT_FALSE(g.NodeIsBlank(0, 0));
    // The first result is removed so that the last check can only find a file written by the
    // failed run. The working folder stays the same, so output left there by the first simulation
    // would be within reach.
    QFile::remove(FWork + "/sim.grd");
    TekGSLibProgram::SetProgramFolder(FakeProgram("sgsim", "exit 0"));
    EXPECT_FALSE(s.ExecuteSimulation());
    EXPECT_TRUE(FMessages.contains("Simulation failed. Output file does not exist"));
    EXPECT_FALSE(QFile::exists(FWork + "/sim.grd"));
}

} // namespace
