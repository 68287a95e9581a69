// Converting a wide text file (600 blank-separated columns, so three part
// tables of at most 250 columns) into the database of a text source, against
// reading and splitting the same file once in the same run.
//
//   bench_ascii_convert [rows]
#include "kvConvertedFiles.h"
#include "kvSource.h"
#include "kvSourceASCII.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    SourceContext().WriteLogLine = [](const QString &) {};
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;
    const int cols = 600;
    QTemporaryDir dir;
    kv::sources::SetConversionDirFn([&] { return dir.filePath("conv"); });
    const QString file = dir.filePath("wide.txt");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QByteArray line;
        for (int k = 0; k < cols; ++k)
            line += (k ? " C" : "C") + QByteArray::number(k);
        f.write(line + '\n');
        for (int r = 0; r < rows; ++r) {
            line.clear();
            for (int k = 0; k < cols; ++k)
                line += (k ? " " : "") + QByteArray::number((r * 7919 + k * 104729) % 100000) + ".25";
            f.write(line + '\n');
        }
    }
    const double mb = double(QFile(file).size()) / (1024.0 * 1024.0);

    QElapsedTimer t;
    t.start();
    qint64 values = 0;
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        while (!f.atEnd())
            values += kv::sources::SplitAtBlanks(QString::fromLatin1(f.readLine()), true).size();
    }
    const qint64 splitMs = std::max<qint64>(1, t.elapsed());

    t.restart();
    {
        QStringList names, types;
        int count = 0;
        QDir().mkpath(dir.filePath("parts"));
        TKalvoraASCIIFileUtils::WriteCSV(file, dir.filePath("parts") + "/", "Sort_Order_", 1, {}, {}, {}, ".", false,
                                         names, types, 250, count);
    }
    const qint64 writeMs = std::max<qint64>(1, t.elapsed());

    t.restart();
    TekKvSourceASCII s;
    s.SetSource(file);
    s.SourceASCIISettings().HeaderLineNumber = 1;
    s.SetOpen(true);
    const qint64 convertMs = std::max<qint64>(1, t.elapsed());
    if (!s.Open()) {
        std::fprintf(stderr, "conversion failed\n");
        return 1;
    }
    std::printf("file: %d rows x %d columns, %.1f MB; tables %s\n", rows, cols, mb, qPrintable(s.TableName()));
    std::printf("%-36s %8lld ms %8.1f MB/s (%lld values)\n", "read and split once", splitMs, mb * 1000.0 / splitMs,
                values);
    std::printf("%-36s %8lld ms %8.1f MB/s\n", "typed part files only (3 passes)", writeMs, mb * 1000.0 / writeMs);
    std::printf("%-36s %8lld ms %8.1f MB/s\n", "convert (3 passes, typed import)", convertMs, mb * 1000.0 / convertMs);
    return 0;
}
