/*
 * Prepares the input files of a simulation run, starts the program on them and measures the grids
 * that come back. A training image is written as a grid file, its name goes into an MpsRun,
 * ParameterLines turns that into text, WriteParameterFile saves it and RunMps starts the program
 * with it. ReadGridValues then loads a grid for ConnectedAlongX and Proportion, with blank nodes
 * passed on as -1. No state is kept between calls: the files on disk link the steps.
 */
#include "MpsTestImages.h"

#include "TestUtils.h"
#include "qmGrid.h"

#include <QFile>
#include <QProcess>

#include <cmath>
#include <random>

namespace mpstest {

std::vector<std::uint16_t> ChannelImage(int ANx, int ANy, unsigned ASeed)
{
    std::vector<std::uint16_t> v(static_cast<std::size_t>(ANx) * ANy, 0);
    std::mt19937 gen(ASeed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    // One channel per 36 rows but at least one: 100 rows give 2 channels, 20 rows still give 1.
    const int channels = std::max(1, ANy / 36);
    const double pi = std::acos(-1.0);
    for (int c = 0; c < channels; ++c) {
        // Each channel starts in the middle of its equal share of the rows, moved by up to 5 rows
        // either way: 72 rows and 2 channels give 18 and 54 before the shift. The order of the
        // draws from gen fixes the image of a seed, so adding or moving a draw changes it.
        const double y0 = (c + 0.5) * ANy / channels + (u(gen) - 0.5) * 10.0;
        const double amp = 6.0 + 10.0 * u(gen);
        const double wave = 60.0 + 80.0 * u(gen);
        const double phase = 2 * pi * u(gen);
        const double half = 2.5 + 2.0 * u(gen);
        for (int x = 0; x < ANx; ++x) {
            const double yc = y0 + amp * std::sin(2 * pi * x / wave + phase);
            // Thickness is measured along y, and a channel that swings past the edge is simply cut
            // off, since y stays inside the image.
            for (int y = 0; y < ANy; ++y)
                if (std::fabs(y - yc) <= half)
                    v[static_cast<std::size_t>(y) * ANx + x] = 1;
        }
    }
    return v;
}

namespace {

void MpsTestWriteGrid(TGrid &AGrid, const QString &AFile)
{
    AGrid.SaveGRD3Binary(AFile, false);
}

} // namespace

void WriteWordGrid(const QString &AFile, int ANx, int ANy, int ANz, const std::vector<std::uint16_t> &AValues)
{
    TGrid g(TGridValueType::gvtWord);
    // The last node sits at the count minus one, which makes the spacing 1: 50 nodes run from 0 to
    // 49.
    g.InitGrid(0, 0, 0, ANx - 1, ANy - 1, ANz - 1, ANx, ANy, ANz, true, TGridValueType::gvtWord);
    std::uint16_t *w = g.ValuesWord();
    // The vector sets the loop's length, so it must not hold more than ANx * ANy * ANz values.
    for (std::size_t i = 0; i < AValues.size(); ++i)
        w[i] = AValues[i];
    MpsTestWriteGrid(g, AFile);
}

void WriteByteGrid(const QString &AFile, int ANx, int ANy, int ANz, const std::vector<std::uint16_t> &AValues)
{
    TGrid g(TGridValueType::gvtByte);
    g.InitGrid(0, 0, 0, ANx - 1, ANy - 1, ANz - 1, ANx, ANy, ANz, true, TGridValueType::gvtByte);
    std::uint8_t *b = g.ValuesByte();
    // The cast keeps the low 8 bits, so the Word blank 65535 becomes the Byte blank 255.
    for (std::size_t i = 0; i < AValues.size(); ++i)
        b[i] = static_cast<std::uint8_t>(AValues[i]);
    MpsTestWriteGrid(g, AFile);
}

void WriteDoubleGrid(const QString &AFile, int ANx, int ANy, int ANz, const std::vector<double> &AValues)
{
    TGrid g(TGridValueType::gvtDouble);
    g.InitGrid(0, 0, 0, ANx - 1, ANy - 1, ANz - 1, ANx, ANy, ANz, true, TGridValueType::gvtDouble);
    double *d = g.ValuesDouble();
    for (std::size_t i = 0; i < AValues.size(); ++i)
        d[i] = AValues[i];
    MpsTestWriteGrid(g, AFile);
}

std::vector<double> ReadGridValues(const QString &AFile, int *ANx, int *ANy)
{
    // A missing file leaves *ANx and *ANy untouched.
    if (!QFile::exists(AFile))
        return {};
    TGrid g(AFile);
    if (ANx)
        *ANx = g.NumNodesX();
    if (ANy)
        *ANy = g.NumNodesY();
    std::vector<double> r;
    // With x innermost, a node of a one-layer grid is at y * ANx + x, the index ConnectedAlongX
    // uses.
    for (int z = 0; z < g.NumNodesZ(); ++z)
        for (int y = 0; y < g.NumNodesY(); ++y)
            for (int x = 0; x < g.NumNodesX(); ++x)
                r.push_back(g.NodeIsBlank(x, y, z) ? -1.0 : g.GetValue(x, y, z));
    return r;
}

QStringList ParameterLines(const MpsRun &ARun)
{
    const auto n = [](int v) { return QString::number(v); };
    // The folder is quoted with inner quotes doubled: a'b becomes 'a''b'.
    return {"Number of realization # " + n(ARun.Realizations),
            "Random Seed # " + n(ARun.Seed),
            "Number of Multiple Grids # " + n(ARun.MultipleGrids),
            "Min Node count # " + n(ARun.MinNodeCount),
            "Max Conditional count # " + n(ARun.MaxCond),
            "Template Size X # " + n(ARun.TMax) + " " + n(ARun.TMin),
            "Template Size Y # " + n(ARun.TMax) + " " + n(ARun.TMin),
            "Template Size Z # 1 1",
            "Simulation Grid Size X # " + n(ARun.Nx),
            "Simulation Grid Size Y # " + n(ARun.Ny),
            "Simulation Grid Size Z # " + n(ARun.Nz),
            "Simulation Grid world Min X # 0",
            "Simulation Grid world Min Y # 0",
            "Simulation Grid world Min Z # 0",
            "Simulation Grid Cell Size X # 1",
            "Simulation Grid Cell Size Y # 1",
            "Simulation Grid Cell Size Z # 1",
            "Training image # " + ARun.TrainingImage,
            "Output folder # '" + QString(ARun.Folder).replace("'", "''") + "'",
            "Shuffle Simulation Path # " + n(ARun.Path) + " " + n(ARun.Entropy),
            "Shuffle Training image path # 1",
            "Hard data # " + (ARun.HardData.isEmpty() ? QString("empty") : ARun.HardData),
            "Relocate search radius # 1",
            "Soft data categories # " + ARun.SoftCategories,
            "Soft data filenames # " + ARun.SoftFiles,
            "Number of threads # 1",
            "Debug mode # 0",
            "Mask Grid # " + ARun.Mask};
}

void WriteParameterFile(const QString &AFile, const QStringList &ALines)
{
    QByteArray data;
    for (const QString &l : ALines)
        data += l.toUtf8() + "\r\n";
    kvtest::writeFile(AFile, data);
}

int RunMps(const QString &AParFile, QString *AOutput)
{
    return kvtest::runProgram(kvtest::binDir() + "/ekorsnesim", {AParFile}, AOutput, 600000);
}

double ConnectedAlongX(const std::vector<double> &AValues, int ANx, int ANy, int ALag)
{
    double both = 0, first = 0;
    // x stops ALag short of the row's end so that no pair wraps into the next row: 50 nodes and
    // lag 10 give x from 0 to 39.
    for (int y = 0; y < ANy; ++y)
        for (int x = 0; x + ALag < ANx; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * ANx + x;
            if (AValues[i] == 1) {
                first += 1;
                if (AValues[i + ALag] == 1)
                    both += 1;
            }
        }
    return first > 0 ? both / first : 0.0;
}

double Proportion(const std::vector<double> &AValues, double AValue)
{
    double k = 0, all = 0;
    for (double v : AValues)
        if (v >= 0) {
            // Blanks count in neither number: for the values 1, 0, -1, 1 the proportion of 1 is
            // 2/3.
            all += 1;
            k += v == AValue;
        }
    return all > 0 ? k / all : 0.0;
}

} // namespace mpstest
