// Reading every trace of a 1 GB SEG-Y file (IBM floats, big-endian) with
// TekSeisSegyTrace against segyio reading the same file in the same run, trace
// by trace; then the whole file into a section (TekSeisSection::ReadSEGY)
// against segyio's trace.raw[:] (all samples into one array), with the
// section's peak memory against the samples it holds.
// The file is written here once; each reader then runs in turn (the file is
// in the page cache for both) and the best times and their ratio are printed.
// segyio runs through the system's python3 (package python3-segyio); where it
// is not installed, the peer is a plain read of the same trace bytes into one
// buffer of the samples' size (fread of each trace's samples, no conversion),
// measured in the same run, and the output says so.
#include "ekSeisSection.h"
#include "ekSeisSegyHeader.h"
#include "ekSeisSegyTrace.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int Samples = 2000;
constexpr qint64 Traces = 130000; // 130000 x (240 + 8000) bytes: about 1.07 GB

std::uint32_t ToIbm(float AValue)
{
    if (AValue == 0.0f)
        return 0;
    std::uint32_t sign = AValue < 0 ? 0x80000000u : 0;
    double v = std::fabs(double(AValue));
    int exponent = 64;
    while (v >= 1.0) {
        v /= 16.0;
        ++exponent;
    }
    while (v < 1.0 / 16.0) {
        v *= 16.0;
        --exponent;
    }
    const std::uint32_t fraction = std::uint32_t(v * 16777216.0) & 0x00FFFFFFu;
    return sign | (std::uint32_t(exponent) << 24) | fraction;
}

void PutBE32(unsigned char *p, std::uint32_t v)
{
    p[0] = (v >> 24) & 0xFF;
    p[1] = (v >> 16) & 0xFF;
    p[2] = (v >> 8) & 0xFF;
    p[3] = v & 0xFF;
}

void PutBE16(unsigned char *p, int v)
{
    p[0] = (v >> 8) & 0xFF;
    p[1] = v & 0xFF;
}

bool WriteFile(const QString &APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    std::vector<unsigned char> head(3600, 0);
    std::fill(head.begin(), head.begin() + 3200, 0x40);
    PutBE16(&head[3200 + 16], 4000);
    PutBE16(&head[3200 + 20], Samples);
    PutBE16(&head[3200 + 24], 1);
    f.write(reinterpret_cast<const char *>(head.data()), qint64(head.size()));
    std::vector<unsigned char> trace(240 + 4 * Samples, 0);
    std::vector<std::uint32_t> ibm(Samples);
    for (int i = 0; i < Samples; ++i)
        ibm[size_t(i)] = ToIbm(float(std::sin(i * 0.01) * 1000.0));
    for (qint64 t = 0; t < Traces; ++t) {
        PutBE32(&trace[0], std::uint32_t(t + 1));
        PutBE32(&trace[20], std::uint32_t(t + 1));
        PutBE16(&trace[114], Samples);
        PutBE16(&trace[116], 4000);
        for (int i = 0; i < Samples; ++i)
            PutBE32(&trace[240 + 4 * size_t(i)], ibm[size_t((i + t) % Samples)]);
        if (f.write(reinterpret_cast<const char *>(trace.data()), qint64(trace.size())) != qint64(trace.size()))
            return false;
    }
    return true;
}

double ReadOurs(const QString &APath, double &ASum)
{
    const auto start = std::chrono::steady_clock::now();
    QFile f(APath);
    f.open(QIODevice::ReadOnly);
    TSegyHeader header;
    header.ReadSegyHeader(&f, true, true);
    const qint64 n = header.GetNumberOfTraces(&f);
    TekSeisSegyTrace trace;
    ASum = 0;
    for (qint64 t = 0; t < n; ++t) {
        trace.Read(&f, false, true, header.DataSampleFormat(), 1, false, header.TraceSampleCount());
        ASum += trace.TraceData()[size_t(t % Samples)];
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Peak resident memory since the last reset, in bytes (Linux).
qint64 PeakResident()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

qint64 Resident()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

void ResetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The whole file into a section; AExtraBytes is the peak memory the read took
// above what was resident before it.
double ReadSection(const QString &APath, double &ASum, qint64 &AExtraBytes)
{
    const qint64 before = Resident();
    ResetPeakResident();
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    {
        TekSeisSection section;
        section.ReadSEGY(APath, 1, 1, true, false);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        AExtraBytes = PeakResident() - before;
        ASum = 0;
        for (int t = 0; t < section.GetNumberOfTraces(); ++t)
            ASum += section.Traces()[size_t(t)]->TraceData()[size_t(t % Samples)];
    }
    return seconds;
}

const char *SegyioRawScript = "import sys, time, segyio\n"
                              "t0 = time.perf_counter()\n"
                              "with segyio.open(sys.argv[1], 'r', ignore_geometry=True) as f:\n"
                              "    a = f.trace.raw[:]\n"
                              "t = time.perf_counter() - t0\n"
                              "s = sum(float(a[i][i % 2000]) for i in range(len(a)))\n"
                              "print(t, s)\n";

const char *SegyioScript = "import sys, time, segyio\n"
                           "t0 = time.perf_counter()\n"
                           "s = 0.0\n"
                           "with segyio.open(sys.argv[1], 'r', ignore_geometry=True) as f:\n"
                           "    n = f.tracecount\n"
                           "    for i in range(n):\n"
                           "        s += float(f.trace[i][i % 2000])\n"
                           "print(time.perf_counter() - t0, s)\n";

// All samples of the file read with fread into one buffer, trace after trace
// (the trace headers stepped over), as raw bytes.
double ReadPlain(const QString &APath, double &ASum)
{
    const auto start = std::chrono::steady_clock::now();
    std::FILE *f = std::fopen(APath.toLocal8Bit().constData(), "rb");
    if (!f)
        return 0;
    std::vector<float> samples(size_t(Traces) * Samples);
    std::fseek(f, 3600, SEEK_SET);
    unsigned char header[240];
    for (qint64 t = 0; t < Traces; ++t) {
        if (std::fread(header, 1, sizeof(header), f) != sizeof(header)
            || std::fread(samples.data() + size_t(t) * Samples, sizeof(float), Samples, f) != size_t(Samples))
            break;
    }
    std::fclose(f);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASum = 0;
    for (qint64 t = 0; t < Traces; ++t)
        ASum += double(samples[size_t(t) * Samples + size_t(t % Samples)]);
    return seconds;
}

bool HaveSegyio()
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import segyio")});
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool ReadSegyio(const QString &APath, double &ASeconds, double &ASum, const char *AScript = SegyioScript)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(AScript), APath});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "segyio failed: %s\n", p.readAllStandardError().constData());
        return false;
    }
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    ASeconds = parts.value(0).toDouble();
    ASum = parts.value(1).toDouble();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.sgy"));
    std::printf("writing %lld traces of %d IBM samples ...\n", static_cast<long long>(Traces), Samples);
    if (!WriteFile(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    constexpr int Runs = 3;
    const bool segyio = HaveSegyio();
    if (!segyio)
        std::printf("segyio is not installed: the peer is a plain fread of the same samples in this run\n");
    double bestOurs = 1e300, bestSegyio = 1e300, sumOurs = 0, sumSegyio = 0;
    if (segyio) {
        for (int run = 0; run < Runs; ++run) {
            bestOurs = std::min(bestOurs, ReadOurs(path, sumOurs));
            double s = 0;
            if (!ReadSegyio(path, s, sumSegyio))
                return 1;
            bestSegyio = std::min(bestSegyio, s);
        }
        std::printf("TekSeisSegyTrace: %.3f s (checksum %.6g)\n", bestOurs, sumOurs);
        std::printf("segyio:           %.3f s (checksum %.6g)\n", bestSegyio, sumSegyio);
        std::printf("ratio ours/segyio: %.2f (goal: at most 1.0)\n", bestOurs / bestSegyio);
    }

    double bestSection = 1e300, bestRaw = 1e300, sumSection = 0, sumRaw = 0;
    qint64 extra = 0;
    for (int run = 0; run < Runs; ++run) {
        qint64 e = 0;
        bestSection = std::min(bestSection, ReadSection(path, sumSection, e));
        extra = run == 0 ? e : std::min(extra, e);
        double s = 0;
        if (segyio) {
            if (!ReadSegyio(path, s, sumRaw, SegyioRawScript))
                return 1;
        } else {
            s = ReadPlain(path, sumRaw);
        }
        bestRaw = std::min(bestRaw, s);
    }
    const double samples = double(Traces) * Samples * sizeof(float);
    const char *peer = segyio ? "segyio trace.raw[:]" : "plain fread (raw)";
    std::printf("TekSeisSection::ReadSEGY: %.3f s (checksum %.6g)\n", bestSection, sumSection);
    std::printf("%-25s %.3f s (checksum of the raw bytes %.6g)\n", (QByteArray(peer) + ":").constData(), bestRaw,
                sumRaw);
    std::printf("ratio section/%s: %.2f (goal: at most 1.0)\n", peer, bestSection / bestRaw);
    std::printf("section memory / samples: %.2f (%.0f MB for %.0f MB of samples; goal: at most 1.1)\n",
                double(extra) / samples, double(extra) / 1e6, samples / 1e6);
    return 0;
}
