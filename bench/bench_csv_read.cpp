// Reading a large CSV file through the CSV reader: one million records of
// X;Y;Z;Value;Name with decimal commas, summing the numbers; against pandas
// read_csv (system python3 with pandas) on the same file with the same
// separator and decimal symbol, in the same run.
#include "dataset/kvCsvDataSet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Prints the best time and the sum, parted by one space, which is the form main splits further
// down. The clock covers the sums as well as the read, as in the C++ loop, and repr gives enough
// digits for the sum to come back as the same double.
const char *const kPandasScript = R"(
import sys, time
import pandas as pd
best = None
for _ in range(2):
    t0 = time.perf_counter()
    d = pd.read_csv(sys.argv[1], sep=';', decimal=',')
    s = d['X'].sum() + d['Y'].sum() + d['Z'].sum() + d['Value'].sum()
    t = time.perf_counter() - t0
    best = t if best is None else min(best, t)
print(best, repr(float(s)))
)";

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.csv");
    const int n = 1000000;
    {
        // The inner scope closes the file, and so flushes it, before the reader opens it and
        // before its size is taken.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("X;Y;Z;Value;Name\r\n");
        QByteArray block;
        char line[160];
        for (int i = 0; i < n; ++i) {
            // For i = 2 the line is 500000.50;6099999.00;-38.500;2;"p2" and the loop below turns
            // it into 500000,50;6099999,00;-38,500;2;"p2". X, Y and Z are multiples of 0.25, so
            // the decimals written lose nothing and the sums are exact in whatever order they are
            // added.
            const int len = std::snprintf(line, sizeof(line), "%.2f;%.2f;%.3f;%d;\"p%d\"\r\n", 500000 + i * 0.25,
                                          6100000 - i * 0.5, i % 97 - 40.5, i % 13, i);
            for (int q = 0; q < len; ++q)
                if (line[q] == '.')
                    line[q] = ',';
            block.append(line, len);
            // Collects about 1 MiB before a write; the write after the loop takes what is left.
            if (block.size() > (1 << 20)) {
                f.write(block);
                block.clear();
            }
        }
        f.write(block);
    }
    TCsvFormat fmt;
    fmt.Delimiter = ';';
    fmt.DecimalSymbol = ',';
    double best = 0, sum = 0;
    qint64 bestOpen = 0, bestRead = 0;
    for (int round = 0; round < 2; ++round) {
        QElapsedTimer t;
        t.start();
        TCsvDataSet ds(path, fmt, false);
        // The constructor's share of the round; the rest of the time up to the end of the loop
        // counts as reading.
        const qint64 open = t.nsecsElapsed();
        sum = 0;
        const int x = ds.FieldIndex("X"), y = ds.FieldIndex("Y"), z = ds.FieldIndex("Z"), v = ds.FieldIndex("Value");
        for (ds.First(); !ds.Eof(); ds.Next())
            sum += ds.AsFloat(x) + ds.AsFloat(y) + ds.AsFloat(z) + ds.AsInteger(v);
        const qint64 all = t.nsecsElapsed();
        // The first round is always taken because best starts at 0. The clock gives nanoseconds
        // and best is in seconds, hence the factor.
        if (round == 0 || all < best * 1e9) {
            best = all / 1e9;
            bestOpen = open;
            bestRead = all - open;
        }
    }
    std::printf("%d records, %.1f MB: open (scan, types, offsets) %.0f ms, read all %.0f ms, total %.3f s (sum %.3f)\n",
                n, QFileInfo(path).size() / 1e6, bestOpen / 1e6, bestRead / 1e6, best, sum);

    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    QProcess py;
    py.start(python, {QStringLiteral("-c"), QString::fromLatin1(kPandasScript), path});
    // False from waitForFinished covers both a failed start and a run over ten minutes (600000
    // ms). The result is still 0, since the reader's own figures are already printed.
    if (!py.waitForFinished(600000) || py.exitCode() != 0) {
        std::printf("pandas: not available: %s\n", py.readAllStandardError().right(300).constData());
        return 0;
    }
    const QList<QByteArray> parts = py.readAllStandardOutput().trimmed().split(' ');
    // QList::value gives an empty array for a missing field, which reads as 0 instead of running
    // past the end.
    const double pandasSeconds = parts.value(0).toDouble();
    const double pandasSum = parts.value(1).toDouble();
    std::printf("pandas read_csv(sep=';', decimal=','): %.3f s (sum %.3f, %s)\n", pandasSeconds, pandasSum,
                pandasSum == sum ? "same" : "DIFFERENT");
    std::printf("ratio reader / pandas: %.2f\n", best / pandasSeconds);
    return 0;
}
