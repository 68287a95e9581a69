// Ten sequential Gaussian simulations of a 200 x 200 x 50 grid conditioned on
// 2,000 normal-score data: our sgsim program against R's gstat
// (krige(nsim = 10)) with the same model and the same number of neighbours
// (gstat takes its nmax nearest among data and simulated nodes, sgsim 8 data
// and 8 simulated nodes), simple kriging with mean 0, in the same run.
// The data are one exact Gaussian draw of the model at their places (a
// Cholesky factor of their covariance), so that realizations that honour
// them reproduce the model (in the mean and variance of that one draw, which
// the data show). Prints both times, their ratio and the peak memory of both
// programs; then, for the realizations of each, the mean and variance, the
// histogram against the normal, the variogram along x and along z against
// the model, and how closely the nodes next to the data follow the data.
// Fails (exit 2) when the realizations of either leave the model or the data
// beyond the bounds printed, or differ from each other beyond them.
// Usage: bench_sgsim [nx ny nz] (a smaller grid for a quick look).
// Needs Rscript with gstat.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace {

void SgsimBenchWrite(const QString &AFile, const QByteArray &AData)
{
    QFile f(AFile);
    f.open(QIODevice::WriteOnly);
    f.write(AData);
}

int SgsimBenchRun(const QString &AProgram, const QStringList &AArgs, const QString &AFolder, QString *AOut = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(AFolder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(AProgram, AArgs);
    if (!p.waitForStarted())
        return -1;
    p.waitForFinished(-1);
    if (AOut)
        *AOut = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The model: spherical, sill 1, range ARange across and ARangeZ down.
double Spherical(double AH)
{
    return AH >= 1 ? 1.0 : 1.5 * AH - 0.5 * AH * AH * AH;
}

struct TPoint
{
    double X, Y, Z, V;
};

// One draw of the model at the points: L z with L the Cholesky factor of their
// covariance (a tiny nugget keeps it positive definite in rounding).
void DrawData(std::vector<TPoint> &APoints, double ARange, double ARangeZ, std::mt19937 &AGen)
{
    const size_t n = APoints.size();
    std::vector<double> l(n * n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j <= i; ++j) {
            const double dx = APoints[i].X - APoints[j].X, dy = APoints[i].Y - APoints[j].Y,
                         dz = (APoints[i].Z - APoints[j].Z) * ARange / ARangeZ;
            l[i * n + j] = 1.0 - Spherical(std::sqrt(dx * dx + dy * dy + dz * dz) / ARange) + (i == j ? 1e-9 : 0.0);
        }
    for (size_t j = 0; j < n; ++j) {
        double *rj = &l[j * n];
        double d = rj[j];
        for (size_t k = 0; k < j; ++k)
            d -= rj[k] * rj[k];
        d = std::sqrt(std::max(d, 1e-12));
        rj[j] = d;
        for (size_t i = j + 1; i < n; ++i) {
            double *ri = &l[i * n];
            double s = ri[j];
            for (size_t k = 0; k < j; ++k)
                s -= ri[k] * rj[k];
            ri[j] = s / d;
        }
    }
    std::normal_distribution<double> nd(0.0, 1.0);
    std::vector<double> z(n);
    for (double &v : z)
        v = nd(AGen);
    for (size_t i = 0; i < n; ++i) {
        double s = 0;
        for (size_t k = 0; k <= i; ++k)
            s += l[i * n + k] * z[k];
        APoints[i].V = s;
    }
}

// GeoEAS output of sgsim: four header lines, then one value a line.
std::vector<float> ReadGeoEas(const QString &AFile)
{
    QFile f(AFile);
    std::vector<float> v;
    if (!f.open(QIODevice::ReadOnly))
        return v;
    const QByteArray all = f.readAll();
    const char *p = all.constData(), *end = p + all.size();
    for (int line = 0; line < 4 && p < end; ++line)
        p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p))) + 1;
    while (p < end) {
        char *next = nullptr;
        const double x = std::strtod(p, &next);
        if (next == p)
            break;
        v.push_back(float(x));
        p = next;
    }
    return v;
}

struct TGrid
{
    int Nx, Ny, Nz;
    double Siz, SizZ, Range, RangeZ;
};

// The statistics the realizations are checked by.
struct TCheck
{
    double Mean = 0, Variance = 0;
    std::vector<double> Below;          // share below each normal quantile
    std::vector<double> GammaX, GammaZ; // variogram at the lags along x and z
    double DataCorrelation = 0;         // of the data and their nearest nodes
    double NodeGap = 0;                 // mean distance of a datum to its node (z scaled to x)
};

const double Quantiles[] = {-1.2816, -0.6745, 0.0, 0.6745, 1.2816}; // 10, 25, 50, 75, 90 %
const double Shares[] = {0.10, 0.25, 0.50, 0.75, 0.90};
// Lags up to half the range: beyond, one draw of the field over the grid
// strays too far from the model for a bound to mean much.
const int LagsX[] = {2, 5, 10, 20};
const int LagsZ[] = {1, 2, 5, 10};

// The data as a sample of the one field they were drawn from: its mean and
// variance, which the realizations, bound to the data, take up.
struct TDataStats
{
    double Mean = 0, Variance = 1;
};

TDataStats StatsOf(const std::vector<TPoint> &AData)
{
    double s = 0, s2 = 0;
    for (const TPoint &p : AData) {
        s += p.V;
        s2 += p.V * p.V;
    }
    const double n = double(AData.size());
    return {s / n, s2 / n - (s / n) * (s / n)};
}

TCheck Check(const std::vector<float> &AValues, int ARealizations, const TGrid &g, const std::vector<TPoint> &AData,
             const TDataStats &AStats)
{
    const double sd = std::sqrt(AStats.Variance);
    TCheck c;
    const size_t nodes = size_t(g.Nx) * g.Ny * g.Nz;
    double s = 0, s2 = 0;
    std::vector<long long> below(std::size(Quantiles), 0);
    for (const float f : AValues) {
        s += f;
        s2 += double(f) * f;
        for (size_t q = 0; q < std::size(Quantiles); ++q)
            below[q] += f < AStats.Mean + sd * Quantiles[q];
    }
    const double n = double(AValues.size());
    c.Mean = s / n;
    c.Variance = s2 / n - c.Mean * c.Mean;
    for (const long long b : below)
        c.Below.push_back(double(b) / n);
    const auto at = [&](int r, int i, int j, int k) {
        return double(AValues[size_t(r) * nodes + size_t(i) + size_t(j) * g.Nx + size_t(k) * g.Nx * g.Ny]);
    };
    for (const int lag : LagsX) {
        double sum = 0;
        long long pairs = 0;
        for (int r = 0; r < ARealizations; ++r)
            for (int k = 0; k < g.Nz; ++k)
                for (int j = 0; j < g.Ny; ++j)
                    for (int i = 0; i + lag < g.Nx; ++i) {
                        const double d = at(r, i + lag, j, k) - at(r, i, j, k);
                        sum += d * d;
                        ++pairs;
                    }
        c.GammaX.push_back(pairs ? sum / (2.0 * double(pairs)) : 0.0);
    }
    for (const int lag : LagsZ) {
        double sum = 0;
        long long pairs = 0;
        for (int r = 0; r < ARealizations; ++r)
            for (int k = 0; k + lag < g.Nz; ++k)
                for (int j = 0; j < g.Ny; ++j)
                    for (int i = 0; i < g.Nx; ++i) {
                        const double d = at(r, i, j, k + lag) - at(r, i, j, k);
                        sum += d * d;
                        ++pairs;
                    }
        c.GammaZ.push_back(pairs ? sum / (2.0 * double(pairs)) : 0.0);
    }
    // Each datum against the node nearest to it, in every realization.
    double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0, gap = 0;
    long long m = 0;
    for (const TPoint &p : AData) {
        const int i = std::clamp(int(p.X / g.Siz), 0, g.Nx - 1), j = std::clamp(int(p.Y / g.Siz), 0, g.Ny - 1),
                  k = std::clamp(int(p.Z / g.SizZ), 0, g.Nz - 1);
        const double dx = p.X - (i + 0.5) * g.Siz, dy = p.Y - (j + 0.5) * g.Siz,
                     dz = (p.Z - (k + 0.5) * g.SizZ) * g.Range / g.RangeZ;
        gap += std::sqrt(dx * dx + dy * dy + dz * dz);
        for (int r = 0; r < ARealizations; ++r) {
            const double b = at(r, i, j, k);
            sa += p.V;
            sb += b;
            saa += p.V * p.V;
            sbb += b * b;
            sab += p.V * b;
            ++m;
        }
    }
    if (m > 0) {
        const double ma = sa / double(m), mb = sb / double(m);
        const double cov = sab / double(m) - ma * mb, va = saa / double(m) - ma * ma, vb = sbb / double(m) - mb * mb;
        c.DataCorrelation = cov / std::sqrt(va * vb);
        c.NodeGap = gap / double(AData.size());
    }
    return c;
}

// The correlation a datum and its node have under the model at the mean gap
// (the lower bound the check asks is a little below it).
double ModelCorrelation(const TGrid &g, double AGap)
{
    return 1.0 - Spherical(AGap / g.Range);
}

constexpr double MeanBound = 0.05, VarianceBound = 0.15, ShareBound = 0.05, GammaBound = 0.15, OwnBound = 0.10;

bool Report(const char *AName, const TCheck &c, const TGrid &g, const TDataStats &AStats)
{
    bool ok = true;
    const auto flag = [&ok](bool AGood) {
        ok = ok && AGood;
        return AGood ? "" : "  OUT OF BOUNDS";
    };
    std::printf("%s: mean %.3f (the data's %.3f, bound %.2f)%s, variance %.3f (the data's %.3f, bound %.2f of it)%s\n",
                AName, c.Mean, AStats.Mean, MeanBound, flag(std::abs(c.Mean - AStats.Mean) <= MeanBound), c.Variance,
                AStats.Variance, VarianceBound, flag(std::abs(c.Variance / AStats.Variance - 1) <= VarianceBound));
    std::printf(
        "%s: histogram, share below the 10/25/50/75/90 %% quantiles of a normal of the data's mean and variance:",
        AName);
    for (size_t q = 0; q < c.Below.size(); ++q)
        std::printf(" %.3f%s", c.Below[q], flag(std::abs(c.Below[q] - Shares[q]) <= ShareBound));
    std::printf(" (bound %.2f)\n", ShareBound);
    std::printf("%s: variogram along x in the data's variance (lag m: realizations / model):", AName);
    for (size_t l = 0; l < c.GammaX.size(); ++l) {
        const double model = Spherical(LagsX[l] * g.Siz / g.Range), gamma = c.GammaX[l] / AStats.Variance;
        std::printf(" %g: %.3f/%.3f%s", LagsX[l] * g.Siz, gamma, model, flag(std::abs(gamma - model) <= GammaBound));
    }
    std::printf(" (bound %.2f)\n", GammaBound);
    std::printf("%s: variogram along z in the data's variance (lag m: realizations / model):", AName);
    for (size_t l = 0; l < c.GammaZ.size(); ++l) {
        const double model = Spherical(LagsZ[l] * g.SizZ / g.RangeZ), gamma = c.GammaZ[l] / AStats.Variance;
        std::printf(" %g: %.3f/%.3f%s", LagsZ[l] * g.SizZ, gamma, model, flag(std::abs(gamma - model) <= GammaBound));
    }
    std::printf(" (bound %.2f)\n", GammaBound);
    const double expected = ModelCorrelation(g, c.NodeGap);
    std::printf(
        "%s: data against their nearest nodes: correlation %.3f (model about %.3f at the mean gap of %.1f m as across, "
        "bound %.2f below)%s\n",
        AName, c.DataCorrelation, expected, c.NodeGap, GammaBound, flag(c.DataCorrelation >= expected - GammaBound));
    return ok;
}

bool Compare(const TCheck &a, const TCheck &b)
{
    bool ok = std::abs(a.Mean - b.Mean) <= MeanBound && std::abs(a.Variance - b.Variance) <= VarianceBound;
    for (size_t l = 0; l < a.GammaX.size(); ++l)
        ok = ok && std::abs(a.GammaX[l] - b.GammaX[l]) <= OwnBound;
    for (size_t l = 0; l < a.GammaZ.size(); ++l)
        ok = ok && std::abs(a.GammaZ[l] - b.GammaZ[l]) <= OwnBound;
    ok = ok && std::abs(a.DataCorrelation - b.DataCorrelation) <= OwnBound;
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // lines appear at once when redirected
    int nx = 200, ny = 200, nz = 50;
    if (argc >= 4) {
        nx = std::atoi(argv[1]);
        ny = std::atoi(argv[2]);
        nz = std::atoi(argv[3]);
    }
    if (QStandardPaths::findExecutable("Rscript").isEmpty()) {
        std::fprintf(stderr, "Rscript not found: gstat is needed for the comparison\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString d = dir.path();
    const int n = 2000, nsim = 10, ndmax = 8, nodmax = 8;
    const double siz = 10.0, sizz = 2.0, range = 400.0, rangez = 40.0, radius = 600.0, radiusz = 60.0;
    const TGrid grid{nx, ny, nz, siz, sizz, range, rangez};
    std::mt19937 gen(57);
    std::uniform_real_distribution<double> ux(0.0, nx * siz), uy(0.0, ny * siz), uz(0.0, nz * sizz);
    std::vector<TPoint> points(n);
    for (TPoint &p : points) {
        p.X = ux(gen);
        p.Y = uy(gen);
        p.Z = uz(gen);
    }
    DrawData(points, range, rangez, gen);
    QByteArray data = "bench data\r\n5\r\nX\r\nY\r\nZ\r\nValue\r\nVariance\r\n";
    QByteArray csv = "x,y,z,v\n";
    for (const TPoint &p : points) {
        data += QByteArray::number(p.X, 'g', 17) + ' ' + QByteArray::number(p.Y, 'g', 17) + ' '
                + QByteArray::number(p.Z, 'g', 17) + ' ' + QByteArray::number(p.V, 'g', 17) + " 0\r\n";
        csv += QByteArray::number(p.X, 'g', 17) + ',' + QByteArray::number(p.Y, 'g', 17) + ','
               + QByteArray::number(p.Z, 'g', 17) + ',' + QByteArray::number(p.V, 'g', 17) + '\n';
    }
    SgsimBenchWrite(d + "/data.dat", data);
    SgsimBenchWrite(d + "/data.csv", csv);
    auto f4 = [](double v) { return QByteArray::number(v, 'f', 4); };
    const QByteArray nl = "\r\n";
    QByteArray par = "\r\nsgsim bench\r\n\r\nSTART OF PARAMETERS:\r\n" + (d + "/data.dat").toUtf8() + nl
                     + "1 2 3 4 0 0 5" + nl + "-1E21 1E21" + nl + "0" + nl + "dummy" + nl + "0" + nl + "dummy" + nl
                     + "1 2" + nl + "0.0 15.0" + nl + "1 0.0" + nl + "1 15.0" + nl + "0" + nl
                     + (d + "/sgsim.dbg").toUtf8() + nl + (d + "/sgsim.out").toUtf8() + nl + QByteArray::number(nsim)
                     + nl + QByteArray::number(nx) + ' ' + f4(siz / 2) + ' ' + f4(siz) + nl + QByteArray::number(ny)
                     + ' ' + f4(siz / 2) + ' ' + f4(siz) + nl + QByteArray::number(nz) + ' ' + f4(sizz / 2) + ' '
                     + f4(sizz) + nl + "69069" + nl + "0 " + QByteArray::number(ndmax) + nl + QByteArray::number(nodmax)
                     + nl + "0" + nl + "1 3" + nl + "0" + nl + f4(radius) + ' ' + f4(radius) + ' ' + f4(radiusz) + nl
                     + "0 0 0" + nl + "101 101 11" + nl + "0 0 0" + nl + "dummy" + nl + "0" + nl + "1 0.0" + nl
                     + "1 1.0 0 0 0" + nl + f4(range) + ' ' + f4(range) + ' ' + f4(rangez) + nl;
    SgsimBenchWrite(d + "/sgsim.par", par);

    // Ours first: the peak memory of the children is then sgsim's.
    const QString sgsim = QCoreApplication::applicationDirPath() + "/sgsim";
    QElapsedTimer t;
    t.start();
    QString out;
    int rc = SgsimBenchRun(sgsim, {d + "/sgsim.par"}, d, &out);
    const double ours = t.elapsed() / 1000.0;
    if (rc != 0) {
        std::printf("sgsim failed: %s\n", qPrintable(out));
        return 1;
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const double oursMB = double(usage.ru_maxrss) / 1024.0;
    std::printf("sgsim: %d realizations of %d x %d x %d nodes, %d data, %d + %d neighbours: %.2f s, peak %.0f MB\n",
                nsim, nx, ny, nz, n, ndmax, nodmax, ours, oursMB);

    const auto num = [](double v) { return QByteArray::number(v, 'g', 17); };
    QByteArray script = "suppressMessages({library(sp); library(gstat)})\n"
                        "d <- read.csv('data.csv'); coordinates(d) <- ~x+y+z\n"
                        "g <- expand.grid(x = "
                        + num(siz / 2) + " + (0:" + QByteArray::number(nx - 1) + ") * " + num(siz)
                        + ", y = " + num(siz / 2) + " + (0:" + QByteArray::number(ny - 1) + ") * " + num(siz)
                        + ", z = " + num(sizz / 2) + " + (0:" + QByteArray::number(nz - 1) + ") * " + num(sizz)
                        + ")\ncoordinates(g) <- ~x+y+z\n"
                          "m <- vgm(1, 'Sph', "
                        + num(range) + ", anis = c(0, 0, 0, 1, " + num(rangez / range)
                        + "))\n"
                          "set.seed(57)\n"
                          "t0 <- proc.time()[['elapsed']]\n"
                          "k <- krige(v~1, d, g, model = m, beta = 0, nsim = "
                        + QByteArray::number(nsim) + ", nmax = " + QByteArray::number(ndmax + nodmax)
                        + ", maxdist = " + num(radius)
                        + ", debug.level = 0)\n"
                          "cat(sprintf('gstat krige: %.2f\\n', proc.time()[['elapsed']] - t0))\n"
                          "s <- readLines('/proc/self/status')\n"
                          "cat(sprintf('gstat peak: %s\\n', sub('^VmHWM:[[:space:]]*([0-9]+).*$', '\\\\1', "
                          "s[grepl('^VmHWM:', s)])))\n"
                          "writeBin(as.vector(as.matrix(k@data)), 'gstat.bin', size = 4)\n";
    SgsimBenchWrite(d + "/bench.R", script);
    t.restart();
    rc = SgsimBenchRun("Rscript", {d + "/bench.R"}, d, &out);
    const double total = t.elapsed() / 1000.0;
    if (rc != 0) {
        std::printf("gstat failed: %s\n", qPrintable(out));
        return 1;
    }
    double gstat = total, gstatMB = 0;
    if (const int p = out.indexOf("gstat krige: "); p >= 0)
        gstat = out.mid(p + 13).split('\n').first().toDouble();
    if (const int p = out.indexOf("gstat peak: "); p >= 0)
        gstatMB = out.mid(p + 12).split('\n').first().toDouble() / 1024.0;
    std::printf("gstat krige(nsim = %d, same model and neighbour count): %.2f s (Rscript in all %.2f s), peak %.0f MB "
                "(the R session)\n",
                nsim, gstat, total, gstatMB);
    std::printf("ratio sgsim / gstat: %.3f (goal: at most 0.5)\n", ours / gstat);

    const size_t values = size_t(nsim) * nx * ny * nz;
    const std::vector<float> oursValues = ReadGeoEas(d + "/sgsim.out");
    std::vector<float> gstatValues(values);
    {
        QFile f(d + "/gstat.bin");
        if (!f.open(QIODevice::ReadOnly)
            || f.read(reinterpret_cast<char *>(gstatValues.data()), qint64(values * sizeof(float)))
                   != qint64(values * sizeof(float))) {
            std::printf("gstat's realizations could not be read\n");
            return 2;
        }
    }
    if (oursValues.size() != values) {
        std::printf("sgsim wrote %zu values, not %zu\n", oursValues.size(), values);
        return 2;
    }
    const TDataStats stats = StatsOf(points);
    const TCheck a = Check(oursValues, nsim, grid, points, stats), b = Check(gstatValues, nsim, grid, points, stats);
    bool ok = Report("sgsim", a, grid, stats);
    ok = Report("gstat", b, grid, stats) && ok;
    const bool alike = Compare(a, b);
    std::printf("sgsim and gstat alike (mean and variance within the bounds above, variograms and data correlation "
                "within %.2f): %s\n",
                OwnBound, alike ? "yes" : "NO");
    return ok && alike ? 0 : 2;
}
