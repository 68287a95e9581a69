// Writes and reads a cache file of point records one value at a time, as the
// point-set owner does: 2,000,000 records of three doubles, a single, a byte,
// a Boolean and a short string.
#include "kvCacheFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

// Streams the records through one TekKvCacheFile object, first out and then back in, and prints
// size, speed and a checksum. The reading calls must repeat the order and types of the writing
// calls exactly: header, count, then seven values a record. An optional first argument sets the
// number of records.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 2000000;
    QTemporaryDir dir;
    TekKvCacheFile file(QStringLiteral("TekKvXYZPoints"));
    file.SetFileNameFull(dir.filePath(QStringLiteral("CA_XYZ_Points.kvdat")));
    const QString uid = QStringLiteral("{5B1E2B5C-0D7E-4C47-9C64-7F44D1C0A7B2}");

    QElapsedTimer t;
    t.start();
    file.StreamCreate();
    file.WriteHeader();
    file.WriteInt(n);
    for (int i = 0; i < n; ++i) {
        file.WriteDbl(500000.0 + i);
        file.WriteDbl(6200000.0 + i);
        file.WriteDbl(i * 0.01);
        file.WriteSin(float(i));
        file.WriteByt(std::uint8_t(i & 0xFF));
        file.WriteBoo(i & 1);
        file.WriteStr(uid);
    }
    // Closed before the clock is read and the size is taken, so both cover the finished file.
    file.StreamFree();
    const qint64 writeMs = t.elapsed();
    const qint64 size = QFileInfo(file.FileNameFull()).size();

    t.restart();
    // Every value read goes into the sum, the string by its length of 38, so no read is left
    // without use. Record 1 adds 6,700,043.01. The sum is printed but not compared.
    double sum = 0;
    file.StreamOpen();
    file.ReadHeader();
    const int count = file.ReadInt();
    for (int i = 0; i < count; ++i) {
        sum += file.ReadDbl();
        sum += file.ReadDbl();
        sum += file.ReadDbl();
        sum += file.ReadSin();
        sum += file.ReadByt();
        sum += file.ReadBoo();
        sum += file.ReadStr().size();
    }
    file.StreamFree();
    const qint64 readMs = t.elapsed();

    std::printf("records %d, file %.1f MB\n", n, size / 1048576.0);
    std::printf("write %lld ms (%.1f MB/s)\n", (long long)writeMs, size / 1048576.0 / (writeMs / 1000.0));
    std::printf("read  %lld ms (%.1f MB/s)  checksum %.3g\n", (long long)readMs, size / 1048576.0 / (readMs / 1000.0),
                sum);
    return 0;
}
