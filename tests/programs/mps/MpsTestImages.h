#pragma once
// Training images and run files for the multiple-point simulation tests.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace mpstest {

// A binary image of ANx x ANy nodes (row-major, x fastest): 1 inside sinuous
// channels running along x, 0 elsewhere.
std::vector<std::uint16_t> ChannelImage(int ANx, int ANy, unsigned ASeed);

// Writes a one-layer Word GRD3 binary grid of the values (65535 is blank)
// with the first node at (0, 0, 0) and unit spacing (a Byte grid: 255 is
// blank).
void WriteWordGrid(const QString &AFile, int ANx, int ANy, int ANz, const std::vector<std::uint16_t> &AValues);
void WriteByteGrid(const QString &AFile, int ANx, int ANy, int ANz, const std::vector<std::uint16_t> &AValues);
void WriteDoubleGrid(const QString &AFile, int ANx, int ANy, int ANz, const std::vector<double> &AValues);

// Node values of a GRD3 grid read with the program's own grid reader (blank
// nodes as -1); empty when the file cannot be read.
std::vector<double> ReadGridValues(const QString &AFile, int *ANx = nullptr, int *ANy = nullptr);

struct MpsRun
{
    int Realizations = 1, Seed = 7, MultipleGrids = 3;
    int TMin = 3, TMax = 5;
    int Nx = 50, Ny = 50, Nz = 1;
    int MinNodeCount = 0, MaxCond = -1, Path = 1, Entropy = 4;
    QString TrainingImage, Folder, HardData, Mask;
    QString SoftCategories, SoftFiles;
};

// The 28 lines of a parameter file of the run.
QStringList ParameterLines(const MpsRun &ARun);
void WriteParameterFile(const QString &AFile, const QStringList &ALines);

// Runs the program on the file; its exit code (-1 when it did not start).
int RunMps(const QString &AParFile, QString *AOutput = nullptr);

// Probability that two nodes ALag apart along x are both 1, given the first is 1.
double ConnectedAlongX(const std::vector<double> &AValues, int ANx, int ANy, int ALag);
double Proportion(const std::vector<double> &AValues, double AValue);

} // namespace mpstest
