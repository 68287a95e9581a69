// Reading every trace of a 1 GB SEG-Y file (IBM floats, big-endian) with
// TekSeisSegyTrace against segyio reading the same file in the same run, trace
// by trace; then the whole file into a section (TekSeisSection::ReadSEGY)
// against segyio's trace.raw[:] (all samples into one array). segyio runs
// through the system's python3 (package python3-segyio), which is required.
// The file is written here once; each reader then runs in turn (the file is
// in the page cache for both), the best times, their ratio and the memory
// each took above what it held before are printed. The run fails (exit 2)
// when the samples differ: the trace loops add up one sample of every trace,
// the whole-file reads are compared by a SHA-1 of all their samples.
// Goals: both ratios at most 1.0, the section's memory within 1.1 times its
// samples.
#include "ekSeisSection.h"
#include "ekSeisSegyHeader.h"
#include "ekSeisSegyTrace.h"

#include <QCoreApplication>
#include <QCryptographicHash>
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

qint64 Resident();
qint64 PeakResident();
void ResetPeakResident();

double ReadOurs(const QString &APath, double &ASum, qint64 &AExtraBytes)
{
    const qint64 before = Resident();
    ResetPeakResident();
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
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    AExtraBytes = PeakResident() - before;
    return seconds;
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
// above what was resident before it, AHash the SHA-1 of its samples.
double ReadSection(const QString &APath, QByteArray &AHash, qint64 &AExtraBytes)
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
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (const auto &trace : section.Traces()) {
            const std::span<const float> d = trace->TraceData();
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(d.data()), qsizetype(d.size_bytes())));
        }
        AHash = hash.result().toHex();
    }
    return seconds;
}

// Both scripts print the seconds, the check (a sum of one sample per trace,
// or the SHA-1 of all samples as little-endian floats) and the peak memory
// the read took above what the interpreter held before it, in bytes (from
// /proc: the rusage peak of a child starts at the peak of the benchmark that
// started it).
const char *SegyioRawScript = "import sys, time, hashlib, numpy, segyio\n"
                              "kb = lambda k: int(open('/proc/self/status').read().split(k + ':')[1].split()[0])\n"
                              "r0 = kb('VmRSS')\n"
                              "t0 = time.perf_counter()\n"
                              "with segyio.open(sys.argv[1], 'r', ignore_geometry=True) as f:\n"
                              "    a = f.trace.raw[:]\n"
                              "t = time.perf_counter() - t0\n"
                              "r1 = kb('VmHWM')\n"
                              "h = hashlib.sha1(numpy.ascontiguousarray(a, dtype='<f4')).hexdigest()\n"
                              "print(t, h, (r1 - r0) * 1024)\n";

const char *SegyioScript = "import sys, time, segyio\n"
                           "kb = lambda k: int(open('/proc/self/status').read().split(k + ':')[1].split()[0])\n"
                           "r0 = kb('VmRSS')\n"
                           "t0 = time.perf_counter()\n"
                           "s = 0.0\n"
                           "with segyio.open(sys.argv[1], 'r', ignore_geometry=True) as f:\n"
                           "    n = f.tracecount\n"
                           "    for i in range(n):\n"
                           "        s += float(f.trace[i][i % 2000])\n"
                           "t = time.perf_counter() - t0\n"
                           "r1 = kb('VmHWM')\n"
                           "print(t, repr(s), (r1 - r0) * 1024)\n";

struct TPeerRun
{
    double Seconds = 0;
    QByteArray Check;
    qint64 ExtraBytes = 0;
};

bool RunSegyio(const QString &APath, const char *AScript, TPeerRun &ARun)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(AScript), APath});
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "segyio failed: %s\n", p.readAllStandardError().constData());
        return false;
    }
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    ARun.Seconds = parts.value(0).toDouble();
    ARun.Check = parts.value(1);
    ARun.ExtraBytes = parts.value(2).toLongLong();
    return parts.size() == 3;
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
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import numpy, segyio")});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            std::fprintf(stderr, "segyio is not installed for /usr/bin/python3 (package python3-segyio)\n");
            return 1;
        }
    }
    const double samples = double(Traces) * Samples * sizeof(float);
    const auto mb = [](qint64 ABytes) { return double(ABytes) / 1e6; };
    bool same = true;

    // Trace by trace, interleaved, best of three each.
    double bestOurs = 1e300, sumOurs = 0;
    qint64 extraOurs = 0;
    TPeerRun loop, bestLoop;
    bestLoop.Seconds = 1e300;
    for (int run = 0; run < Runs; ++run) {
        qint64 e = 0;
        bestOurs = std::min(bestOurs, ReadOurs(path, sumOurs, e));
        extraOurs = run == 0 ? e : std::min(extraOurs, e);
        if (!RunSegyio(path, SegyioScript, loop))
            return 1;
        if (loop.Seconds < bestLoop.Seconds)
            bestLoop = loop;
    }
    const double sumSegyio = bestLoop.Check.toDouble();
    std::printf("trace loop  TekSeisSegyTrace: %.3f s, %.1f MB (checksum %.17g)\n", bestOurs, mb(extraOurs), sumOurs);
    std::printf("trace loop  segyio:           %.3f s, %.1f MB (checksum %.17g)\n", bestLoop.Seconds,
                mb(bestLoop.ExtraBytes), sumSegyio);
    std::printf("ratio trace loop ours/segyio: %.2f (goal: at most 1.0)\n", bestOurs / bestLoop.Seconds);
    if (sumOurs != sumSegyio) {
        std::printf("SAMPLES DIFFER in the trace loop\n");
        same = false;
    }

    // The whole file, interleaved, best of three each.
    double bestSection = 1e300;
    qint64 extra = 0;
    QByteArray hashSection;
    TPeerRun raw, bestRaw;
    bestRaw.Seconds = 1e300;
    for (int run = 0; run < Runs; ++run) {
        qint64 e = 0;
        bestSection = std::min(bestSection, ReadSection(path, hashSection, e));
        extra = run == 0 ? e : std::min(extra, e);
        if (!RunSegyio(path, SegyioRawScript, raw))
            return 1;
        if (raw.Seconds < bestRaw.Seconds)
            bestRaw = raw;
    }
    std::printf("whole file  TekSeisSection::ReadSEGY: %.3f s, %.1f MB (%.2f x the samples; SHA-1 %s)\n", bestSection,
                mb(extra), double(extra) / samples, hashSection.constData());
    std::printf("whole file  segyio trace.raw[:]:      %.3f s, %.1f MB (%.2f x the samples; SHA-1 %s)\n",
                bestRaw.Seconds, mb(bestRaw.ExtraBytes), double(bestRaw.ExtraBytes) / samples,
                bestRaw.Check.constData());
    std::printf("ratio whole file ours/segyio: %.2f (goal: at most 1.0)\n", bestSection / bestRaw.Seconds);
    std::printf("section memory / samples: %.2f (%.0f MB of samples; goal: at most 1.1)\n", double(extra) / samples,
                samples / 1e6);
    if (hashSection != bestRaw.Check) {
        std::printf("SAMPLES DIFFER in the whole-file read\n");
        same = false;
    }
    return same ? 0 : 2;
}
