// Multiple-point simulation: seconds per realization of our snesim program
// on a 250 x 250 binary channel training image (sinuous channels), twenty
// realizations with three multiple grids and a 5 x 5 template, unconditional
// and with 500 hard data. Prints the seconds per realization and the facies
// share of the training image and of the realizations.
#include "qmGrid.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Two channel images drawn from different seeds supply the training image and the values that hard
// data are picked from, so the conditioning never copies the training pattern. Both go to a
// temporary folder as grids, a parameter file names them, and the simulation runs as a separate
// process, first without and then with hard data. Each pass reads its realizations back from disk
// to average their channel share, which must happen before the next pass because both use the same
// file names.
std::vector<std::uint16_t> BenchChannels(int n, unsigned ASeed)
{
    std::vector<std::uint16_t> v(std::size_t(n) * n, 0);
    std::mt19937 gen(ASeed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double pi = std::acos(-1.0);
    // One channel per 36 rows: 250 gives 6, with centre lines about 41.7 rows apart before a shift
    // of up to 5 either way. Below 36 there are no channels and the image stays all zero.
    const int channels = n / 36;
    for (int c = 0; c < channels; ++c) {
        // The order of the draws from gen fixes the image for a seed, so moving or adding one
        // changes every later channel.
        const double y0 = (c + 0.5) * n / channels + (u(gen) - 0.5) * 10, amp = 6 + 10 * u(gen);
        const double wave = 60 + 80 * u(gen), phase = 2 * pi * u(gen), half = 2.5 + 2 * u(gen);
        for (int x = 0; x < n; ++x) {
            const double yc = y0 + amp * std::sin(2 * pi * x / wave + phase);
            for (int y = 0; y < n; ++y)
                if (std::fabs(y - yc) <= half)
                    v[std::size_t(y) * n + x] = 1;
        }
    }
    return v;
}

void BenchWrite(const QString &AFile, int n, const std::vector<std::uint16_t> &AValues)
{
    TGrid g(TGridValueType::gvtWord);
    // Extents 0 to n - 1 over n nodes give a spacing of 1, which matches the cell size and world
    // minimum in the parameter file.
    g.InitGrid(0, 0, 0, n - 1, n - 1, 0, n, n, 1, true, TGridValueType::gvtWord);
    for (std::size_t i = 0; i < AValues.size(); ++i)
        g.ValuesWord()[i] = AValues[i];
    g.SaveGRD3Binary(AFile, false);
}

double BenchShare(const QString &AFile)
{
    TGrid g(AFile);
    double ones = 0;
    for (int y = 0; y < g.NumNodesY(); ++y)
        for (int x = 0; x < g.NumNodesX(); ++x)
            ones += g.GetValue(x, y, 0) == 1;
    return ones / (double(g.NumNodesX()) * g.NumNodesY());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString d = dir.path();
    const int n = 250, realizations = 20;
    const std::vector<std::uint16_t> ti = BenchChannels(n, 11);
    BenchWrite(d + "/TI.grd3", n, ti);
    // Nodes that are not picked below keep 65535.
    std::vector<std::uint16_t> hard(ti.size(), 65535);
    const std::vector<std::uint16_t> truth = BenchChannels(n, 29);
    std::mt19937 gen(3);
    // Picks may repeat. A repeat writes the same value again, so 500 is the upper limit of
    // distinct hard nodes.
    for (int k = 0; k < 500; ++k) {
        const std::size_t i = std::uniform_int_distribution<std::size_t>(0, ti.size() - 1)(gen);
        hard[i] = truth[i];
    }
    BenchWrite(d + "/hard.grd3", n, hard);
    double tiShare = 0;
    // Values are 0 or 1, so their sum is the number of channel nodes.
    for (std::uint16_t v : ti)
        tiShare += v;
    tiShare /= double(ti.size());
    // The simulation program has to lie in the same folder as this benchmark.
    const QString program = QCoreApplication::applicationDirPath() + "/ekorsnesim";
    for (int withHard = 0; withHard < 2; ++withHard) {
        // The grid size is written here as literal text, so a change of n must be repeated in
        // these lines.
        const QStringList lines = {"Number of realization # " + QString::number(realizations),
                                   "Random Seed # 7",
                                   "Number of Multiple Grids # 3",
                                   "Min Node count # 0",
                                   "Max Conditional count # -1",
                                   "Template Size X # 5 3",
                                   "Template Size Y # 5 3",
                                   "Template Size Z # 1 1",
                                   "Simulation Grid Size X # 250",
                                   "Simulation Grid Size Y # 250",
                                   "Simulation Grid Size Z # 1",
                                   "Simulation Grid world Min X # 0",
                                   "Simulation Grid world Min Y # 0",
                                   "Simulation Grid world Min Z # 0",
                                   "Simulation Grid Cell Size X # 1",
                                   "Simulation Grid Cell Size Y # 1",
                                   "Simulation Grid Cell Size Z # 1",
                                   "Training image # " + d + "/TI.grd3",
                                   "Output folder # '" + d + "'",
                                   "Shuffle Simulation Path # 1 4",
                                   "Shuffle Training image path # 1",
                                   "Hard data # " + (withHard ? d + "/hard.grd3" : QString("empty")),
                                   "Relocate search radius # 1",
                                   "Soft data categories # ",
                                   "Soft data filenames # ",
                                   "Number of threads # 1",
                                   "Debug mode # 0",
                                   "Mask Grid # "};
        QFile f(d + "/mps_snesim_tree.txt");
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(lines.join("\r\n").toUtf8() + "\r\n");
        // Closing flushes the text to disk before the other process opens it.
        f.close();
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start(program, {d + "/mps_snesim_tree.txt"});
        // -1 waits without a limit, where the default would give up after 30 seconds.
        p.waitForFinished(-1);
        // The time includes starting the process and its file reading and writing, not just the
        // simulation.
        const double seconds = t.elapsed() / 1000.0;
        if (p.exitCode() != 0) {
            std::printf("ekorsnesim failed: %s\n", p.readAll().constData());
            return 1;
        }
        double share = 0;
        // Dividing each share by the count makes the sum a mean.
        for (int r = 0; r < realizations; ++r)
            share += BenchShare(d + "/TI.grd3_sg_kv3d_" + QString::number(r) + ".grd3") / realizations;
        std::printf("%s: %d realizations of 250 x 250 in %.2f s, %.3f s per realization; channel share TI %.3f, "
                    "realizations %.3f\n",
                    withHard ? "500 hard data" : "unconditional", realizations, seconds, seconds / realizations,
                    tiShare, share);
    }
    return 0;
}
