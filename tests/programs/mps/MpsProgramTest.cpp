// The multiple-point simulation program: realizations of a binary channel
// training image keep its facies proportions and its continuity along the
// channels, honour hard data at every conditioning node and leave masked
// nodes blank; soft data steer the facies; bad parameter and grid files end
// with a message and a non-zero exit code, without results.
#include "MpsTestImages.h"
#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>

using namespace mpstest;

namespace {

// The training image's file name goes in with its extension: "TI.grd3" and index 0 give
// "TI.grd3_sg_kv3d_0.grd3". Indexes start at 0.
QString MpsRealizationFile(const QString &AFolder, const QString &ATi, int AIndex)
{
    return AFolder + "/" + QFileInfo(ATi).fileName() + "_sg_kv3d_" + QString::number(AIndex) + ".grd3";
}

} // namespace

// Simulates from one channel image with hard data taken from a second one, so the data fit the
// style of the training image without being copied from it. Proportions and hard data are checked
// in each realization, connectivity on the mean over all of them, since single realizations
// scatter.
TEST(MpsProgram, ChannelRealizationsKeepProportionsContinuityAndHardData)
{
    QTemporaryDir dir;
    const int n = 250;
    const std::vector<std::uint16_t> ti = ChannelImage(n, n, 11);
    const QString tiFile = dir.path() + "/TI.grd3";
    WriteWordGrid(tiFile, n, n, 1, ti);
    // Hard data: 150 nodes of another channel picture.
    const std::vector<std::uint16_t> truth = ChannelImage(n, n, 29);
    // 65535 marks a node without a datum; the check further down skips the nodes that still hold
    // it.
    std::vector<std::uint16_t> hard(truth.size(), 65535);
    std::mt19937 gen(3);
    std::uniform_int_distribution<std::size_t> pick(0, truth.size() - 1);
    // The same node may be picked twice. It then gets the same value again, so there are at most
    // 150 data and never a conflict.
    for (int k = 0; k < 150; ++k) {
        const std::size_t i = pick(gen);
        hard[i] = truth[i];
    }
    const QString hardFile = dir.path() + "/hard.grd3";
    WriteWordGrid(hardFile, n, n, 1, hard);

    MpsRun run;
    // Fewer realizations keep the run short where the time factor is above 1. The means are
    // divided by run.Realizations, so the checks hold for either number.
    run.Realizations = kvtest::timeFactor() > 1 ? 4 : 20;
    run.Nx = n;
    run.Ny = n;
    run.TrainingImage = tiFile;
    run.Folder = dir.path();
    run.HardData = hardFile;
    const QString par = dir.path() + "/mps_snesim_tree.txt";
    WriteParameterFile(par, ParameterLines(run));
    QString out;
    ASSERT_EQ(RunMps(par, &out), 0) << out.toStdString();

    std::vector<double> tiValues(ti.begin(), ti.end());
    const double tiShare = Proportion(tiValues, 1);
    // The connectivity check measures the excess over this share, so the image must hold a real
    // amount of category 1 for the comparison to mean something.
    ASSERT_GT(tiShare, 0.1);
    const int lags[] = {2, 6, 12};
    double meanConn[3] = {0, 0, 0};
    for (int r = 0; r < run.Realizations; ++r) {
        int nx = 0, ny = 0;
        const std::vector<double> v = ReadGridValues(MpsRealizationFile(dir.path(), tiFile, r), &nx, &ny);
        // Must come before the node loops: they index v with positions taken from the hard data
        // and the training image.
        ASSERT_EQ(v.size(), ti.size()) << "realization " << r;
        ASSERT_EQ(nx, n);
        // Blank nodes read back as -1. No mask is set in this run, so none may occur.
        EXPECT_EQ(std::count(v.begin(), v.end(), -1.0), 0) << "every node is simulated";
        EXPECT_NEAR(Proportion(v, 1), tiShare, 0.03) << "realization " << r;
        for (std::size_t i = 0; i < hard.size(); ++i)
            if (hard[i] != 65535)
                ASSERT_EQ(v[i], hard[i]) << "hard datum at node " << i << " of realization " << r;
        // Each realization adds its share, so the sums are already means when the loop ends.
        for (int l = 0; l < 3; ++l)
            meanConn[l] += ConnectedAlongX(v, n, n, lags[l]) / run.Realizations;
    }
    // Two-point connectivity along the channels follows the training image
    // and keeps most of its excess over a pattern without continuity (whose
    // connectivity is the facies share).
    for (int l = 0; l < 3; ++l) {
        // Both checks are needed. With a facies share of 0.3 and a training connectivity of 0.4,
        // the first would accept 0.25, which is no continuity at all; the second asks for more
        // than 0.3 + 0.5 * 0.1 = 0.35.
        const double tiConn = ConnectedAlongX(tiValues, n, n, lags[l]);
        EXPECT_NEAR(meanConn[l], tiConn, 0.15) << "lag " << lags[l];
        EXPECT_GT(meanConn[l] - tiShare, 0.5 * (tiConn - tiShare)) << "lag " << lags[l] << ", TI " << tiConn;
    }
}

// With n = 60 the columns fall into three zones: 0 to 19 masked, 20 to 29 simulated with category
// 1 ruled out, and 30 to 59 simulated with category 1 certain. Each zone is checked on its own.
TEST(MpsProgram, MaskLeavesNodesBlankAndSoftDataSteerFacies)
{
    QTemporaryDir dir;
    const int n = 60;
    const std::vector<std::uint16_t> ti = ChannelImage(n, n, 5);
    const QString tiFile = dir.path() + "/ti.grd3";
    WriteWordGrid(tiFile, n, n, 1, ti);
    // Mask: the left third is left out.
    std::vector<std::uint16_t> mask(ti.size(), 1);
    // Nodes are stored row by row with x running fastest, so node (x, y) is at y * n + x. Every
    // grid in these tests uses this order.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n / 3; ++x)
            mask[static_cast<std::size_t>(y) * n + x] = 0;
    WriteWordGrid(dir.path() + "/tmpMaskGrid.grd3", n, n, 1, mask);
    // Soft data: category 1 certain in the right half, impossible elsewhere.
    std::vector<double> p1(ti.size(), 0.0), p0(ti.size(), 1.0);
    // The two probabilities are switched together, so they add up to 1 at every node.
    for (int y = 0; y < n; ++y)
        for (int x = n / 2; x < n; ++x) {
            p1[static_cast<std::size_t>(y) * n + x] = 1.0;
            p0[static_cast<std::size_t>(y) * n + x] = 0.0;
        }
    WriteDoubleGrid(dir.path() + "/p0.grd3", n, n, 1, p0);
    WriteDoubleGrid(dir.path() + "/p1.grd3", n, n, 1, p1);

    MpsRun run;
    run.Nx = n;
    run.Ny = n;
    run.Path = 2;
    run.TrainingImage = tiFile;
    run.Folder = dir.path();
    run.Mask = dir.path() + "/tmpMaskGrid.grd3";
    // Categories and files are paired by position: p0.grd3 belongs to category 0 and p1.grd3 to
    // category 1. Swapping one list alone would turn the expected picture round.
    run.SoftCategories = "0;1";
    run.SoftFiles = dir.path() + "/p0.grd3;" + dir.path() + "/p1.grd3";
    const QString par = dir.path() + "/mps_snesim_tree.txt";
    WriteParameterFile(par, ParameterLines(run));
    QString out;
    ASSERT_EQ(RunMps(par, &out), 0) << out.toStdString();
    const std::vector<double> v = ReadGridValues(MpsRealizationFile(dir.path(), tiFile, 0));
    ASSERT_EQ(v.size(), ti.size());
    // The right zone has 30 * 60 = 1800 nodes and the middle 10 * 60 = 600. The limits below
    // therefore ask for more than 1620 nodes of category 1 on the right and fewer than 60 in the
    // middle, leaving some room for nodes that do not follow the soft data.
    int right1 = 0, right = 0, middle1 = 0, middle = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double value = v[static_cast<std::size_t>(y) * n + x];
            if (x < n / 3) {
                ASSERT_EQ(value, -1.0) << "masked node " << x << "," << y;
                continue;
            }
            // A blank node outside the mask would otherwise just count as "not category 1" and
            // could help the middle zone pass.
            ASSERT_GE(value, 0.0) << "node " << x << "," << y;
            (x >= n / 2 ? right : middle) += 1;
            (x >= n / 2 ? right1 : middle1) += value == 1;
        }
    // The cast comes before the division; dividing the two integers would give only 0 or 1.
    EXPECT_GT(double(right1) / right, 0.9);
    EXPECT_LT(double(middle1) / middle, 0.1);
}

// Each case spoils one thing in a run that is otherwise complete, then expects exit code 1, a
// telling piece of the message and an empty result folder. The grids written first are the spoiled
// inputs that the cases pick from.
TEST(MpsProgram, BadInputEndsWithMessageAndNoResult)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    const int n = 20;
    const std::vector<std::uint16_t> ti = ChannelImage(n, n, 5);
    WriteWordGrid(d + "/ti.grd3", n, n, 1, ti);
    // 19 x 20 nodes against the 20 x 20 of the run; it serves as wrong-sized hard data and as a
    // wrong-sized mask.
    WriteWordGrid(d + "/small.grd3", n - 1, n, 1, std::vector<std::uint16_t>(static_cast<std::size_t>(n - 1) * n, 0));
    WriteWordGrid(d + "/bad_cat.grd3", n, n, 1, std::vector<std::uint16_t>(ti.size(), 7));
    WriteDoubleGrid(d + "/fraction.grd3", n, n, 1, std::vector<double>(ti.size(), 0.5));
    WriteDoubleGrid(d + "/prob2.grd3", n, n, 1, std::vector<double>(ti.size(), 2.0));
    kvtest::writeFile(d + "/text.grd3", "not a grid at all, just some text that is long enough to be read as a header "
                                        "of a grid file by a careless reader ................");
    {
        // A GRD3 header promising more nodes than the file holds.
        QByteArray cut = kvtest::readFile(d + "/ti.grd3");
        // Only the end of the file goes; the header still announces the full node count.
        cut.chop(50);
        kvtest::writeFile(d + "/cut.grd3", cut);
        // A header whose node count wraps to one node in 64 bits
        // (the product is 2^65 + 1): the file holds that one, not the count.
        QByteArray huge = kvtest::readFile(d + "/ti.grd3");
        const std::int32_t counts[3] = {1229673, 3935371, 7623851};
        // Overwrites the three 32-bit node counts, which start at byte 24 of the header, with the
        // same number of bytes, so everything after them stays in place.
        huge.replace(24, 12, reinterpret_cast<const char *>(counts), 12);
        kvtest::writeFile(d + "/huge.grd3", huge);
    }

    using TMpsRunChange = std::function<void(MpsRun &)>;
    using TMpsLineChange = std::function<void(QStringList &)>;
    // RunChange alters the settings before the parameter lines are made from them, LineChange
    // edits the finished lines. The second is for errors the typed settings cannot express, such
    // as a word in place of a number. Either may be null, and Message has to be only a part of the
    // output.
    struct BadCase
    {
        const char *Name;
        TMpsRunChange RunChange;
        TMpsLineChange LineChange;
        const char *Message;
    };
    // The line edits rely on the order in which ParameterLines writes: index 0 is the number of
    // realizations and index 14 the cell size in X. If that order changes, these cases would spoil
    // a different line.
    const std::vector<BadCase> cases = {
        {"too few lines", nullptr, [](QStringList &l) { l = l.mid(0, 20); }, "28 are needed"},
        {"realizations not a number", nullptr, [](QStringList &l) { l[0] = "Number of realization # many"; },
         "not a whole number"},
        {"no realization", [](MpsRun &r) { r.Realizations = 0; }, nullptr, "outside 1 to"},
        {"template too large", [](MpsRun &r) { r.TMax = 80; }, nullptr, "template sizes"},
        {"cell size not a number", nullptr, [](QStringList &l) { l[14] = "Simulation Grid Cell Size X # wide"; },
         "is not a number"},
        {"training image missing", [d](MpsRun &r) { r.TrainingImage = d + "/none.grd3"; }, nullptr,
         "cannot open the training image"},
        {"training image not a grid", [d](MpsRun &r) { r.TrainingImage = d + "/text.grd3"; }, nullptr,
         "not a GRD3 binary grid"},
        {"training image cut short", [d](MpsRun &r) { r.TrainingImage = d + "/cut.grd3"; }, nullptr, "too short"},
        {"training image node count overflowing", [d](MpsRun &r) { r.TrainingImage = d + "/huge.grd3"; }, nullptr,
         "too short for 1229673 x 3935371 x 7623851 nodes"},
        {"training image not categorical", [d](MpsRun &r) { r.TrainingImage = d + "/fraction.grd3"; }, nullptr,
         "not a whole number"},
        {"hard data of another size", [d](MpsRun &r) { r.HardData = d + "/small.grd3"; }, nullptr,
         "hard-data grid has 19 x 20 x 1 nodes"},
        {"hard data not a category", [d](MpsRun &r) { r.HardData = d + "/bad_cat.grd3"; }, nullptr,
         "no category of the training image"},
        {"mask of another size", [d](MpsRun &r) { r.Mask = d + "/small.grd3"; }, nullptr,
         "mask grid has 19 x 20 x 1 nodes"},
        {"soft lists of different length",
         [d](MpsRun &r) {
             // Two categories against one file. The expected text is about the lengths of the
             // lists, not about the values in the file.
             r.SoftCategories = "0;1";
             r.SoftFiles = d + "/prob2.grd3";
         },
         nullptr, "2 soft-data categories but 1 soft-data files"},
        {"soft category unknown",
         [d](MpsRun &r) {
             r.SoftCategories = "5";
             r.SoftFiles = d + "/prob2.grd3";
         },
         nullptr, "soft-data category \"5\""},
        {"soft value not a probability",
         [d](MpsRun &r) {
             // Category 1 does occur in the training image, so here it is the file's value of 2.0
             // that has to be refused.
             r.SoftCategories = "1";
             r.SoftFiles = d + "/prob2.grd3";
         },
         nullptr, "not a probability"},
    };
    // Every case starts from a fresh MpsRun, so no change carries over to the next. The output
    // folder is shared and not emptied in between: a file left by one case makes the later ones
    // fail as well, so look at the first failure.
    for (const BadCase &c : cases) {
        MpsRun run;
        run.Nx = n;
        run.Ny = n;
        run.TrainingImage = d + "/ti.grd3";
        run.Folder = d + "/out";
        QDir().mkpath(run.Folder);
        if (c.RunChange)
            c.RunChange(run);
        QStringList lines = ParameterLines(run);
        if (c.LineChange)
            c.LineChange(lines);
        const QString par = d + "/bad.txt";
        WriteParameterFile(par, lines);
        QString out;
        // Exactly 1 is asked for, so ending with another code does not count as a refusal. EXPECT
        // rather than ASSERT lets the remaining cases run.
        EXPECT_EQ(RunMps(par, &out), 1) << c.Name;
        EXPECT_TRUE(out.contains(c.Message)) << c.Name << ": " << out.toStdString();
        EXPECT_TRUE(QDir(run.Folder).entryList(QDir::Files).isEmpty()) << c.Name;
    }
    // No file of this name was written, so this covers the failure that comes before any parameter
    // is read.
    QString out;
    EXPECT_EQ(RunMps(d + "/missing.txt", &out), 1);
    EXPECT_TRUE(out.contains("cannot open the parameter file")) << out.toStdString();
}

// The realizations take the training image's value type and blank, and the
// nodes a mask leaves out are written as that blank: a byte or word image
// whose blank its values cannot hold (as a file of another program may have
// it) is refused with a message and gives no result; a blank they can hold
// marks the left-out nodes, which read back blank.
TEST(MpsProgram, ABlankTheImagesValuesCannotHoldIsRefused)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    const int n = 30;
    const std::vector<std::uint16_t> ti = ChannelImage(n, n, 5);
    std::vector<std::uint16_t> mask(ti.size(), 1);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n / 3; ++x)
            mask[static_cast<std::size_t>(y) * n + x] = 0;
    WriteWordGrid(d + "/tmpMaskGrid.grd3", n, n, 1, mask);
    // A word holds whole numbers from 0 to 65535 and a byte from 0 to 255. So -9999 fits neither,
    // 70000 is too large for a word, 300 is too large for a byte and 2.5 is not whole, while 255
    // in a byte and 9 in a word fit. Byte selects the writer for the training image.
    struct TCase
    {
        const char *Name;
        bool Byte;
        double Blank;
        const char *Refusal; // empty: the run goes through
    } cases[] = {
        {"word image, blank -9999", false, -9999, "has the blank value -9999, which its word values cannot hold"},
        {"word image, blank 70000", false, 70000, "has the blank value 70000, which its word values cannot hold"},
        {"byte image, blank -9999", true, -9999, "has the blank value -9999, which its byte values cannot hold"},
        {"byte image, blank 300", true, 300, "has the blank value 300, which its byte values cannot hold"},
        {"byte image, blank 2.5", true, 2.5, "has the blank value 2.5, which its byte values cannot hold"},
        {"byte image, blank 255", true, 255, ""},
        {"word image, blank 9", false, 9, ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString tiFile = d + "/ti.grd3";
        if (c.Byte)
            WriteByteGrid(tiFile, n, n, 1, ti);
        else
            WriteWordGrid(tiFile, n, n, 1, ti);
        QByteArray bytes = kvtest::readFile(tiFile);
        // The header keeps the blank as an 8-byte double at offset 16, just ahead of the node
        // counts. It is patched after writing, and the replacement has the same length, so the
        // rest of the file is untouched.
        bytes.replace(16, 8, reinterpret_cast<const char *>(&c.Blank), 8);
        kvtest::writeFile(tiFile, bytes);
        MpsRun run;
        run.Nx = n;
        run.Ny = n;
        run.TrainingImage = tiFile;
        run.Folder = d + "/out";
        // A run that goes through leaves its realization here, which would break the empty-folder
        // check of a refused case after it. Clearing first makes the cases independent of their
        // order; the folder must then be made again.
        QDir(run.Folder).removeRecursively();
        QDir().mkpath(run.Folder);
        // The mask makes the blank matter: without left-out nodes, the accepted cases would have
        // no blank to read back.
        run.Mask = d + "/tmpMaskGrid.grd3";
        const QString par = d + "/mps_snesim_tree.txt";
        WriteParameterFile(par, ParameterLines(run));
        QString out;
        const int rc = RunMps(par, &out);
        if (*c.Refusal) {
            EXPECT_EQ(rc, 1) << out.toStdString();
            EXPECT_TRUE(out.contains(c.Refusal)) << out.toStdString();
            EXPECT_TRUE(QDir(run.Folder).entryList(QDir::Files).isEmpty());
            continue;
        }
        ASSERT_EQ(rc, 0) << out.toStdString();
        const std::vector<double> v = ReadGridValues(MpsRealizationFile(run.Folder, tiFile, 0));
        ASSERT_EQ(v.size(), ti.size());
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // With n = 30, columns 0 to 9 are left out. They must read back as -1 whether the
                // file's blank is 255 or 9; a 9 coming through as a plain value would fail here.
                // The other nodes may hold only the two facies, so a blank that spread beyond the
                // mask is caught too.
                const double value = v[static_cast<std::size_t>(y) * n + x];
                if (x < n / 3)
                    ASSERT_EQ(value, -1.0) << "left-out node " << x << "," << y;
                else
                    ASSERT_TRUE(value == 0 || value == 1) << "node " << x << "," << y << ": " << value;
            }
    }
}
