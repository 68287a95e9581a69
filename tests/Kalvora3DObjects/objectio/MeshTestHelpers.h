#pragma once
// Small grids and file helpers shared by the mesh import/export tests.
#include "qmGrid.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <memory>

namespace objectio_test {

// A grid of nx x ny nodes from (minX, minY) with spacing 10 in X and 20 in Y;
// node (j, i) holds 100 * i + j.
inline std::unique_ptr<TGrid> MakeGrid(int nx, int ny, double minX = 1000, double minY = 2000)
{
    auto g = std::make_unique<TGrid>();
    g->InitGrid(minX, minY, minX + 10.0 * (nx - 1), minY + 20.0 * (ny - 1), nx, ny);
    for (int i = 0; i < ny; ++i)
        for (int j = 0; j < nx; ++j)
            g->SetValue(j, i, 100.0 * i + j);
    return g;
}

template <class F> QByteArray WriteToBytes(F &&AWrite)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    AWrite(buf);
    return bytes;
}

} // namespace objectio_test
