// Reading a large CSV file through the CSV reader: one million records of
// X;Y;Z;Value;Name with decimal commas, summing the numbers.
#include "dataset/kvCsvDataSet.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.csv");
    const int n = 1000000;
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("X;Y;Z;Value;Name\r\n");
        QByteArray line;
        for (int i = 0; i < n; ++i) {
            line = QByteArray::number(500000 + i * 0.25, 'f', 2) + ';' + QByteArray::number(6100000 - i * 0.5, 'f', 2)
                   + ';' + QByteArray::number(i % 97 - 40.5, 'f', 3) + ';' + QByteArray::number(i % 13) + ";\"p"
                   + QByteArray::number(i) + "\"\r\n";
            line.replace('.', ',');
            f.write(line);
        }
    }
    TCsvFormat fmt;
    fmt.Delimiter = ';';
    fmt.DecimalSymbol = ',';
    QElapsedTimer t;
    t.start();
    TCsvDataSet ds(path, fmt, false);
    const qint64 open = t.elapsed();
    t.restart();
    double sum = 0;
    const int x = ds.FieldIndex("X"), y = ds.FieldIndex("Y"), z = ds.FieldIndex("Z"), v = ds.FieldIndex("Value");
    for (ds.First(); !ds.Eof(); ds.Next())
        sum += ds.AsFloat(x) + ds.AsFloat(y) + ds.AsFloat(z) + ds.AsInteger(v);
    std::printf("open (scan, types, offsets) of %d records: %lld ms; read all: %lld ms (sum %.3f)\n", n, open,
                t.elapsed(), sum);
    return 0;
}
