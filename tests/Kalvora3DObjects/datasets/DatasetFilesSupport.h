#pragma once
// Files for the grid dataset tests: large grids whose values are a sparse
// hole (so they cost no disk), and the bytes this process has read.
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <vector>

namespace dstest {

// Bytes read by this process so far (the kernel's count of read calls).
inline qint64 BytesRead()
{
    QFile f(QStringLiteral("/proc/self/io"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

template <class T> void Put(std::vector<char> &ABuf, const T &AValue)
{
    const char *p = reinterpret_cast<const char *>(&AValue);
    ABuf.insert(ABuf.end(), p, p + sizeof(T));
}

// A Surfer 7 binary grid of ANX x ANY nodes whose values (all 0) are a hole.
inline bool WriteSparseSurfer7(const QString &AFile, std::int32_t ANX, std::int32_t ANY, double AX0, double AY0,
                               double ASpacing)
{
    std::vector<char> h;
    Put(h, std::int32_t(0x42525344)); // DSRB
    Put(h, std::int32_t(4));
    Put(h, std::int32_t(2));
    Put(h, std::int32_t(0x44495247)); // GRID
    Put(h, std::int32_t(72));
    Put(h, ANY);
    Put(h, ANX);
    for (double d : {AX0, AY0, ASpacing, ASpacing, 0.0, 1.0, 0.0, 1.70141e38})
        Put(h, d);
    Put(h, std::int32_t(0x41544144)); // DATA
    Put(h, std::int32_t(std::int64_t(ANX) * ANY * 8));
    QFile f(AFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(h.data(), qint64(h.size())) != qint64(h.size()))
        return false;
    return f.resize(qint64(h.size()) + std::int64_t(ANX) * ANY * 8);
}

// A binary 3D grid (single values, all 0) whose values are a hole.
inline bool WriteSparseGrd3(const QString &AFile, std::int32_t ANX, std::int32_t ANY, std::int32_t ANZ, double AX0,
                            double AY0, double ASpacing)
{
    std::vector<char> h;
    h.insert(h.end(), {'G', 'R', 'D', '3'});
    Put(h, std::int32_t(1));
    Put(h, std::int32_t(100));
    Put(h, std::int32_t(0)); // single
    Put(h, double(1.70141e38));
    Put(h, ANX);
    Put(h, ANY);
    Put(h, ANZ);
    for (double d : {AX0, AY0, 0.0, ASpacing, ASpacing, 1.0, 0.0, 0.0})
        Put(h, d);
    QFile f(AFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(h.data(), qint64(h.size())) != qint64(h.size()))
        return false;
    return f.resize(qint64(h.size()) + std::int64_t(ANX) * ANY * ANZ * 4);
}

} // namespace dstest
