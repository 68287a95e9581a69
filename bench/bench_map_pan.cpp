// Panning a map of a 100,000-polygon layer: one repaint of the map canvas
// after a pan, against gdal_rasterize burning the same shape file into a
// raster of the same size, in the same run. Prints both times and the ratio.
// Then the map window as the user has it: the polygons and a layer of
// 1,000,000 points, with the window's overlays (scene extent, digitized and
// measured points with their panels, the orthogonal profile segment, the
// cursor cross): one frame while the pan tool is dragged and after a wheel
// zoom step, each median of five, against the 50 ms a frame may take, and the
// frame that draws the layers anew once the view has settled.
#include "kvGis.h"
#include "kvCacheManager.h"
#include "kvGisViewerWnd.h"
#include "kvKalvoraTools.h"
#include "kvMap.h"
#include "kvMapWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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

    // A million points spread over the polygons' extent.
    const int pointCount = 1000000;
    const QString points = QDir(dir.path()).filePath(QStringLiteral("points.shp"));
    {
        TkvGisLayerVector layer;
        layer.AddField(QStringLiteral("ID"), TkvGisFieldType::ftNumber);
        std::uint64_t seed = 12345;
        const auto next = [&seed] {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            return double(seed >> 11) / double(1ULL << 53);
        };
        for (int k = 0; k < pointCount; ++k) {
            TkvGisShape *s = layer.CreateShape(TkvGisShapeType::stPoint);
            s->AddPart();
            s->AddPoint(500000 + next() * side * 100.0, 6200000 + next() * (count / side) * 100.0);
        }
        layer.SaveShapeFile(points, nullptr, 25832);
    }
    RegisterMapWindowFactory();
    TekKvMap map;
    map.SetDisplayName(QStringLiteral("Bench"));
    map.CacheManager()->SetCacheFolder(dir.path());
    map.SetEPSG(25832);
    auto *window = dynamic_cast<TfKvMapWindow *>(map.MapWindow());
    if (!window) {
        std::printf("no map window\n");
        return 1;
    }
    map.SetIsNewObject(true);
    map.SetVisible(true);
    t.start();
    window->AddLayerFiles({shp, points});
    const double loadMs = t.nsecsElapsed() / 1e6;
    window->resize(W, H);
    window->show();
    QCoreApplication::processEvents();
    TkvGisViewerWnd *mapCanvas = window->Canvas();
    window->GIS()->FullExtent();
    // The overlays: digitized and measured points (with their panels), a
    // temporary polyline and the cursor cross of another view.
    const TkvGisExtent full = window->GIS()->VisibleExtent();
    for (int i = 0; i < 40; ++i) {
        const double x = full.XMin + full.Width() * (0.1 + 0.02 * i), y = full.YMin + full.Height() * (0.3 + 0.01 * i);
        SharedDigiCoords().AddNew(x, y, 0, TekKvDigiType::gdtHori);
        MeasureDigiCoords().AddNew(x, y + full.Height() * 0.2, 0, TekKvDigiType::gdtHori);
    }
    window->CursorMoved(nullptr, full.XMin + full.Width() / 2, full.YMin + full.Height() / 2, 0, false);
    int layersShown = 0;
    for (int i = 0; i < window->GIS()->ItemCount(); ++i)
        if (auto *v = dynamic_cast<TkvGisLayerVector *>(window->GIS()->Item(i)))
            layersShown += v->ShapeCount();
    QImage frame(mapCanvas->size(), QImage::Format_ARGB32_Premultiplied);
    const auto frameMs = [&] {
        t.start();
        QPainter p(&frame);
        mapCanvas->render(&p);
        p.end();
        return t.nsecsElapsed() / 1e6;
    };
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    // The user's pan: the pan tool dragged over the canvas; the user's zoom
    // step: one notch of the wheel. The layers are drawn anew once the view
    // settles (the drag ends or the wheel rests): that frame is timed too.
    window->Action(QStringLiteral("aToolPan"))->trigger();
    const auto mouse = [&](QEvent::Type AType, QPointF APos, Qt::MouseButton AButton, Qt::MouseButtons AButtons) {
        QMouseEvent e(AType, APos, mapCanvas->mapToGlobal(APos), AButton, AButtons, Qt::NoModifier);
        QCoreApplication::sendEvent(mapCanvas, &e);
    };
    const auto wheel = [&](int ANotches) {
        const QPointF at(W / 2.0, H / 2.0);
        QWheelEvent e(at, mapCanvas->mapToGlobal(at), QPoint(), QPoint(0, 120 * ANotches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(mapCanvas, &e);
    };
    const auto settle = [&] {
        // The view rests: the layers are drawn for it.
        QElapsedTimer rest;
        rest.start();
        while (rest.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return frameMs();
    };
    std::vector<double> pans, zooms, zoomedPans, settled;
    QPointF at(W / 2.0, H / 2.0);
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (int run = 0; run < 5; ++run) {
        at += QPointF(40, 25);
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        pans.push_back(frameMs());
    }
    mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    settled.push_back(frameMs());
    for (int run = 0; run < 5; ++run) {
        wheel(run % 2 ? -1 : 1);
        zooms.push_back(frameMs());
    }
    settled.push_back(settle());
    window->GIS()->ZoomBy(8, QPointF(W / 2.0, H / 2.0));
    settled.push_back(frameMs());
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    for (int run = 0; run < 5; ++run) {
        at -= QPointF(40, 25);
        mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        zoomedPans.push_back(frameMs());
    }
    mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    settled.push_back(frameMs());
    std::printf("map window: %d shapes (polygons and points) loaded in %.1f ms, mapCanvas %d x %d\n", layersShown,
                loadMs, mapCanvas->width(), mapCanvas->height());
    const double pan = median(pans), zoom = median(zooms), zoomedPan = median(zoomedPans);
    std::printf("frame while dragging a pan, full extent, layers and overlays (median of 5): %.1f ms\n", pan);
    std::printf("frame after a wheel zoom step, full extent (median of 5): %.1f ms\n", zoom);
    std::printf("frame while dragging a pan, zoomed in 8 times (median of 5): %.1f ms\n", zoomedPan);
    std::printf("frame drawing the layers anew once the view settles (median of %zu): %.1f ms\n", settled.size(),
                median(settled));
    const bool fast = pan < 50 && zoom < 50 && zoomedPan < 50;
    std::printf("every frame while moving under 50 ms: %s\n", fast ? "yes" : "NO");
    window->close();
    return fast ? 0 : 2;
}
