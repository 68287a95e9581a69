// Ten sequential Gaussian simulations of a 200 x 200 x 50 grid conditioned on
// 2,000 normal-score data: our sgsim program against R's gstat
// (krige(nsim = 10)) with the same model and the same number of neighbours
// (gstat takes its nmax nearest among data and simulated nodes, sgsim 8 data
// and 8 simulated nodes), simple kriging with mean 0, in the same run.
// Prints both times, their ratio and the realizations' mean and variance.
// Usage: bench_sgsim [nx ny nz] (a smaller grid for a quick look).
// Needs Rscript with gstat for the comparison.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <random>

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
    return p.exitCode();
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
    QTemporaryDir dir;
    const QString d = dir.path();
    const int n = 2000, nsim = 10, ndmax = 8, nodmax = 8;
    const double siz = 10.0, sizz = 2.0, range = 400.0, rangez = 40.0, radius = 600.0, radiusz = 60.0;
    std::mt19937 gen(57);
    std::uniform_real_distribution<double> ux(0.0, nx * siz), uy(0.0, ny * siz), uz(0.0, nz * sizz);
    std::normal_distribution<double> nd(0.0, 1.0);
    QByteArray data = "bench data\r\n5\r\nX\r\nY\r\nZ\r\nValue\r\nVariance\r\n";
    QByteArray csv = "x,y,z,v\n";
    for (int i = 0; i < n; ++i) {
        const double x = ux(gen), y = uy(gen), z = uz(gen), v = nd(gen);
        data += QByteArray::number(x, 'g', 17) + ' ' + QByteArray::number(y, 'g', 17) + ' '
                + QByteArray::number(z, 'g', 17) + ' ' + QByteArray::number(v, 'g', 17) + " 0\r\n";
        csv += QByteArray::number(x, 'g', 17) + ',' + QByteArray::number(y, 'g', 17) + ','
               + QByteArray::number(z, 'g', 17) + ',' + QByteArray::number(v, 'g', 17) + '\n';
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
    // Mean and variance over every simulated value.
    {
        QFile f(d + "/sgsim.out");
        f.open(QIODevice::ReadOnly);
        for (int i = 0; i < 4; ++i)
            f.readLine();
        double s = 0, s2 = 0;
        long long c = 0;
        while (!f.atEnd()) {
            const double v = f.readLine().trimmed().toDouble();
            s += v;
            s2 += v * v;
            ++c;
        }
        const double m = c ? s / double(c) : 0;
        std::printf("sgsim: %d realizations of %d x %d x %d nodes, %d data, %d + %d neighbours: %.2f s "
                    "(values %lld, mean %.3f, variance %.3f)\n",
                    nsim, nx, ny, nz, n, ndmax, nodmax, ours, c, m, c ? s2 / double(c) - m * m : 0.0);
    }
    if (QStandardPaths::findExecutable("Rscript").isEmpty()) {
        std::printf("Rscript not found: no comparison with gstat\n");
        return 0;
    }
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
                          "cat(sprintf('gstat krige: %.2f\\n', proc.time()[['elapsed']] - t0))\n";
    SgsimBenchWrite(d + "/bench.R", script);
    t.restart();
    rc = SgsimBenchRun("Rscript", {d + "/bench.R"}, d, &out);
    const double total = t.elapsed() / 1000.0;
    if (rc != 0) {
        std::printf("gstat failed: %s\n", qPrintable(out));
        return 1;
    }
    double gstat = total;
    const int p = out.indexOf("gstat krige: ");
    if (p >= 0)
        gstat = out.mid(p + 13).split('\n').first().toDouble();
    std::printf("gstat krige(nsim = %d, same model and neighbour count): %.2f s (Rscript in all %.2f s)\n", nsim, gstat,
                total);
    std::printf("ratio sgsim / gstat: %.3f (goal: at most 0.5)\n", ours / gstat);
    return 0;
}
