// Draws a profile of 100,000 coloured cells (a 1000 x 100 section, as a 3D
// grid cut along a profile gives) off-screen three ways over the same data:
// through the profile chart (the series' plottable on a chart rendered to an
// image), the series alone onto an image, and a plain loop of QPainter
// polygons with a brush set per cell.
#include "kvProfileChartSeries.h"
#include "kvProfilePlottables.h"
#include "qmCustomChart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int columns = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int layers = argc > 2 ? std::atoi(argv[2]) : 100;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const int width = 1600, height = 900;

    // Cells 10 wide and 2 high, coloured in bands with some variation.
    TekChartSeriesPolygons series(nullptr);
    series.Reserve(columns * layers, columns * layers * 4);
    std::vector<QPolygonF> cellsValue;
    std::vector<QColor> colors;
    cellsValue.reserve(std::size_t(columns * layers));
    for (int i = 0; i < columns; ++i)
        for (int k = 0; k < layers; ++k) {
            const double x = i * 10.0, y = -k * 2.0;
            const TColor c = TColor(((k * 7) % 256) | (((i / 10) % 256) << 8) | ((((i + k) * 3) % 256) << 16));
            series.AddRect(x, y, x + 10, y - 2, c);
            cellsValue.push_back(
                QPolygonF({QPointF(x, y), QPointF(x, y - 2), QPointF(x + 10, y - 2), QPointF(x + 10, y)}));
            colors.push_back(kv::toQColor(c));
        }
    const double minX = 0, maxX = columns * 10.0, minY = -layers * 2.0, maxY = 0;

    TqmCustomChart chart;
    chart.resize(width, height);
    chart.legend->setVisible(false);
    chart.BottomAxis()->setRange(minX, maxX);
    chart.LeftAxis()->setRange(minY, maxY);
    new TekProfileSeriesPlottable(chart.BottomAxis(), chart.LeftAxis(), &series);

    QElapsedTimer t;
    qint64 chartMs = 0, seriesMs = 0, loopMs = 0;
    for (int r = 0; r < rounds; ++r) {
        t.start();
        const QImage img = chart.RenderImage(width, height);
        chartMs += t.elapsed();
        if (img.isNull())
            return 1;

        QImage direct(width, height, QImage::Format_ARGB32_Premultiplied);
        direct.fill(Qt::white);
        const TekLinearAxisMap map(QRect(0, 0, width, height), minX, maxX, minY, maxY);
        t.start();
        {
            QPainter p(&direct);
            series.DrawValues(p, map);
        }
        seriesMs += t.elapsed();

        QImage plain(width, height, QImage::Format_ARGB32_Premultiplied);
        plain.fill(Qt::white);
        t.start();
        {
            QPainter p(&plain);
            p.setPen(Qt::NoPen);
            QPolygonF px(4);
            for (std::size_t i = 0; i < cellsValue.size(); ++i) {
                for (int v = 0; v < 4; ++v)
                    px[v] = QPointF(map.XToPixel(cellsValue[i][v].x()), map.YToPixel(cellsValue[i][v].y()));
                p.setBrush(colors[i]);
                p.drawPolygon(px);
            }
        }
        loopMs += t.elapsed();
    }
    std::printf("cells %d (%d x %d), image %d x %d, %d rounds\n", columns * layers, columns, layers, width, height,
                rounds);
    std::printf("profile chart render  %8.1f ms per image\n", double(chartMs) / rounds);
    std::printf("series onto image    %8.1f ms per image\n", double(seriesMs) / rounds);
    std::printf("plain polygon loop   %8.1f ms per image\n", double(loopMs) / rounds);
    return 0;
}
