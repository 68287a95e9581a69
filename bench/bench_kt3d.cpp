// Kriging 10,000 scattered data onto a 500 x 500 grid: our kt3d program
// against R's gstat (krige) with the same model, search and neighbourhood,
// in the same run. Prints both times and their ratio, and the largest
// difference of the estimates. Needs Rscript with gstat for the comparison.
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

// Writes the same random data for kt3d and for R, runs each program as a child process in one
// temporary folder and times it from outside. Write closes its file on return, so a program
// started afterwards by Run finds the whole content; the data and parameter files must therefore
// be written before the run that reads them. Without Rscript the benchmark ends after the kt3d
// times with exit code 0. Otherwise the two result files are read side by side, which relies on
// both listing the nodes in the same order, x fastest.
void Write(const QString &AFile, const QByteArray &AData)
{
    QFile f(AFile);
    f.open(QIODevice::WriteOnly);
    f.write(AData);
}

// Blocks until the program ends, without a time limit, and returns its exit code, or -1 if it
// could not be started. AOut receives normal and error output together, so it can serve as the
// failure text. With AThreads at 0 the child inherits the environment unchanged; a positive value
// sets the thread variable for this child only.
int Run(const QString &AProgram, const QStringList &AArgs, const QString &AFolder, QString *AOut = nullptr,
        int AThreads = 0)
{
    QProcess p;
    if (AThreads > 0) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KV_GSLIB_THREADS", QString::number(AThreads));
        p.setProcessEnvironment(env);
    }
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
    QTemporaryDir dir;
    const QString d = dir.path();
    const int n = 10000, nx = 500, ny = 500, nmax = 16;
    const double extent = 10000.0, radius = 1500.0, range = 2000.0, cc = 1.0, nugget = 0.1;
    const double siz = extent / nx;

    std::mt19937 gen(12345);
    std::uniform_real_distribution<double> u(0.0, extent);
    std::normal_distribution<double> noise(0.0, 0.3);
    // The header gives a title, the number of columns and their names. The parameter file refers
    // to columns by number, x as 1, y as 2 and the value as 4, so the column order here and the
    // numbers there must change together.
    QByteArray data = "bench data\r\n5\r\nX\r\nY\r\nZ\r\nValue\r\nVariance\r\n";
    QByteArray csv = "x,y,v\n";
    for (int i = 0; i < n; ++i) {
        double x = u(gen), y = u(gen);
        double v = std::sin(x / 900.0) + std::cos(y / 1300.0) + noise(gen);
        data += QByteArray::number(x, 'g', 17) + ' ' + QByteArray::number(y, 'g', 17) + " 0 "
                + QByteArray::number(v, 'g', 17) + " 0\r\n";
        csv += QByteArray::number(x, 'g', 17) + ',' + QByteArray::number(y, 'g', 17) + ','
               + QByteArray::number(v, 'g', 17) + '\n';
    }
    Write(d + "/data.dat", data);
    Write(d + "/data.csv", csv);
    auto f4 = [](double v) { return QByteArray::number(v, 'f', 4); };
    // kt3d reads this file by position, so the order of the lines and the empty ones matter. The
    // cells are 10000 / 500 = 20 wide, and the first node lies at half a cell, so the nodes run
    // from 10 to 9990 in x and y.
    QByteArray par = "bench\r\n\r\nSTART OF PARAMETERS:\r\n" + (d + "/data.dat").toUtf8()
                     + "\r\n0 1 2 0 4 0 5\r\n-1E21 1E21\r\n0\r\n\r\n0 0 0 0 0\r\n0\r\n" + (d + "/kt3d.dbg").toUtf8()
                     + "\r\n" + (d + "/kt3d.out").toUtf8() + "\r\n" + QByteArray::number(nx) + ' ' + f4(siz / 2) + ' '
                     + f4(siz) + "\r\n" + QByteArray::number(ny) + ' ' + f4(siz / 2) + ' ' + f4(siz)
                     + "\r\n1 1 1\r\n1 1 1\r\n1 " + QByteArray::number(nmax) + "\r\n0\r\n" + f4(radius) + ' '
                     + f4(radius) + ' ' + f4(radius) + "\r\n0 0 0\r\n1 0\r\n0 0 0 0 0 0 0 0 0\r\n0\r\n\r\n0\r\n1 "
                     + f4(nugget) + "\r\n1 " + f4(cc) + " 0 0 0\r\n" + f4(range) + ' ' + f4(range) + " 1\r\n";
    Write(d + "/kt3d.par", par);

    // Takes the kt3d that lies in the same folder as this benchmark, not one from the search path.
    const QString kt3d = QCoreApplication::applicationDirPath() + "/kt3d";
    QElapsedTimer t;
    t.start();
    QString out;
    int rc = Run(kt3d, {d + "/kt3d.par"}, d, &out);
    const double ours = t.elapsed() / 1000.0;
    if (rc != 0) {
        std::printf("kt3d failed: %s\n", qPrintable(out));
        return 1;
    }
    std::printf("kt3d: %d data, %d x %d grid, ordinary kriging, %d neighbours: %.2f s\n", n, nx, ny, nmax, ours);
    t.restart();
    // Uses the same parameter file and so writes to the same kt3d.out; the comparison at the end
    // reads the result of this second run.
    Run(kt3d, {d + "/kt3d.par"}, d, nullptr, 1);
    const double single = t.elapsed() / 1000.0;
    std::printf("kt3d on one thread: %.2f s\n", single);

    if (QStandardPaths::findExecutable("Rscript").isEmpty()) {
        std::printf("Rscript not found: no comparison with gstat\n");
        return 0;
    }
    // The node coordinates repeat those of the parameter file, 10 + (0:499) * 20. expand.grid
    // varies its first argument fastest, which gives the node order of kt3d. The clock inside the
    // script covers the krige call alone.
    QByteArray script = "suppressMessages({library(sp); library(gstat)})\n"
                        "d <- read.csv('data.csv'); coordinates(d) <- ~x+y\n"
                        "g <- expand.grid(x = "
                        + QByteArray::number(siz / 2) + " + (0:" + QByteArray::number(nx - 1) + ") * "
                        + QByteArray::number(siz) + ", y = " + QByteArray::number(siz / 2)
                        + " + (0:" + QByteArray::number(ny - 1) + ") * " + QByteArray::number(siz)
                        + ")\ncoordinates(g) <- ~x+y\n"
                          "m <- vgm("
                        + QByteArray::number(cc) + ", 'Sph', " + QByteArray::number(range) + ", "
                        + QByteArray::number(nugget)
                        + ")\n"
                          "t0 <- proc.time()[['elapsed']]\n"
                          "k <- krige(v~1, d, g, model=m, nmax="
                        + QByteArray::number(nmax) + ", maxdist=" + QByteArray::number(radius)
                        + ", debug.level=0)\n"
                          "cat(sprintf('gstat krige: %.2f\\n', proc.time()[['elapsed']] - t0))\n"
                          "write.table(k$var1.pred, 'r.txt', row.names=FALSE, col.names=FALSE)\n";
    Write(d + "/bench.R", script);
    t.restart();
    rc = Run("Rscript", {d + "/bench.R"}, d, &out);
    const double total = t.elapsed() / 1000.0;
    if (rc != 0) {
        std::printf("gstat failed: %s\n", qPrintable(out));
        return 1;
    }
    double gstat = total;
    // Takes the time the script printed: the label is 13 characters long, so "gstat krige: 12.34"
    // yields 12.34. Without the label the time of the whole Rscript run stands in.
    int p = out.indexOf("gstat krige: ");
    if (p >= 0)
        gstat = out.mid(p + 13).split('\n').first().toDouble();
    std::printf("gstat krige (same settings): %.2f s (Rscript in all %.2f s)\n", gstat, total);
    // The kt3d times include starting the program and its file reading and writing, whereas the
    // gstat time normally holds only the kriging.
    std::printf("ratio gstat / kt3d: %.2f (above 1: kt3d is faster); on one thread: %.2f\n", gstat / ours,
                gstat / single);

    QFile a(d + "/kt3d.out"), b(d + "/r.txt");
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    // The output of kt3d opens with four lines before the first node: title, number of variables
    // and two names.
    for (int i = 0; i < 4; ++i)
        a.readLine();
    double maxDiff = 0;
    long long compared = 0;
    while (!a.atEnd() && !b.atEnd()) {
        double e = a.readLine().trimmed().split(' ').value(0).toDouble();
        QByteArray r = b.readLine().trimmed();
        // gstat marks a node without an estimate as NA, kt3d as -999. Both lines have been read by
        // now, so skipping the pair keeps the files in step.
        if (r == "NA" || e == -999)
            continue;
        maxDiff = std::max(maxDiff, std::abs(e - r.toDouble()));
        ++compared;
    }
    std::printf("largest estimate difference over %lld nodes: %.3g\n", compared, maxDiff);
    return 0;
}
