// Panning a map of a 100,000-polygon layer: one repaint of the map canvas
// after a pan, against gdal_rasterize burning the same shape file into a
// raster of the same size, in the same run. Prints both times and the ratio.
#include "kvGis.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int side = 317; // 317 x 317 > 100,000 polygons; the first 100,000 are kept
    const int count = 100000;
    const int W = 1200, H = 900;
    QTemporaryDir dir;
    const QString shp = QDir(dir.path()).filePath(QStringLiteral("polygons.shp"));

    {
        // Hexagon-like polygons of 7 vertices on a 100 m grid in EPSG:25832.
        TkvGisLayerVector layer;
        layer.AddField(QStringLiteral("ID"), TkvGisFieldType::ftNumber);
        for (int k = 0; k < count; ++k) {
            const double cx = 500000 + (k % side) * 100.0, cy = 6200000 + (k / side) * 100.0;
            TkvGisShape *s = layer.CreateShape(TkvGisShapeType::stPolygon);
            s->AddPart();
            for (int i = 0; i < 7; ++i) {
                const double a = i * 2 * M_PI / 7;
                s->AddPoint(cx + 45 * std::cos(a), cy + 45 * std::sin(a));
            }
            layer.SetField(s, QStringLiteral("ID"), k);
        }
        layer.SaveShapeFile(shp, nullptr, 25832);
    }

    QElapsedTimer t;
    TkvGisViewer viewer;
    viewer.SetEpsg(25832);
    TkvGisLayerVector layer;
    layer.Path = shp;
    t.start();
    layer.Open();
    const double openMs = t.nsecsElapsed() / 1e6;
    viewer.Add(&layer);
    viewer.SetSize(W, H);
    viewer.FullExtent();

    QImage canvas(W, H, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        viewer.PanBy(50, 30); // the pan
        t.start();
        canvas.fill(Qt::white);
        QPainter p(&canvas);
        viewer.Paint(p);
        p.end();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    const double repaintMs = times[times.size() / 2];

    // gdal_rasterize of the same file to the same size.
    const QString tif = QDir(dir.path()).filePath(QStringLiteral("burn.tif"));
    const TkvGisExtent e = viewer.VisibleExtent();
    QProcess proc;
    t.start();
    proc.start(QStringLiteral("gdal_rasterize"),
               {QStringLiteral("-q"), QStringLiteral("-burn"), QStringLiteral("255"), QStringLiteral("-ot"),
                QStringLiteral("Byte"), QStringLiteral("-ts"), QString::number(W), QString::number(H),
                QStringLiteral("-te"), QString::number(e.XMin, 'f', 3), QString::number(e.YMin, 'f', 3),
                QString::number(e.XMax, 'f', 3), QString::number(e.YMax, 'f', 3), shp, tif});
    const bool ok = proc.waitForFinished(600000) && proc.exitCode() == 0;
    const double rasterizeMs = t.nsecsElapsed() / 1e6;

    std::printf("polygons: %d, canvas %d x %d\n", layer.ShapeCount(), W, H);
    std::printf("open shape file (once per load): %.1f ms\n", openMs);
    std::printf("map repaint after a pan (median of 5): %.1f ms\n", repaintMs);
    if (!ok) {
        std::printf("gdal_rasterize failed or is not installed: %s\n", proc.readAllStandardError().constData());
        return 1;
    }
    std::printf("gdal_rasterize, same layer and size (process, reads the file): %.1f ms\n", rasterizeMs);
    std::printf("ratio repaint / gdal_rasterize: %.2f\n", repaintMs / rasterizeMs);
    std::printf("ratio (open + repaint) / gdal_rasterize: %.2f\n", (openMs + repaintMs) / rasterizeMs);
    return 0;
}
