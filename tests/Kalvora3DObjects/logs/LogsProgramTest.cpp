// In the program the log pictures are painted by the log charts: a log's
// picture holds its chart's title, axes and red curve, with the plotting
// area inside the margins.
#include "kvLogs.h"
#include "kvProgramClasses.h"

#include <gtest/gtest.h>

TEST(LogsProgram, PicturesArePaintedByTheLogCharts)
{
    RegisterProgramClasses();
    ASSERT_TRUE(bool(TekKvLogs::ChartPainter()));
    TekKvLogs logs;
    logs.SeriesNames = {"GR"};
    logs.MakeChartsForSeriesNames();
    auto l = std::make_unique<TekKvLog>(&logs);
    l->LogValuesList.resize(1);
    l->LogValuesList[0].SeriesName = "GR";
    for (int i = 0; i <= 100; ++i)
        l->AddLogData("GR", i, i % 2 == 0 ? 20 : 80);
    l->LogDepth = 100;
    TekKvLog *log = logs.AddLog(std::move(l));
    logs.Charts3D().Items(0)->BottomAxis.Maximum = 100;
    QImage picture;
    int mt = 0, mb = 0;
    log->PaintBitmap(200, 600, picture, mt, mb);
    ASSERT_EQ(picture.size(), QSize(200, 600));
    EXPECT_GT(mt, 5) << "the title row";
    EXPECT_GT(mb, 5) << "the value labels";
    int red = 0, dark = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 200; ++x) {
            const QColor c = picture.pixelColor(x, y);
            red += c == QColor(Qt::red);
            dark += c.lightness() < 60;
            if (c == QColor(Qt::red)) {
                EXPECT_GE(y, mt - 1);
                EXPECT_LE(y, 600 - mb);
            }
        }
    EXPECT_GT(red, 600 - mt - mb) << "the zigzag curve down the plot";
    EXPECT_GT(dark, 100) << "axes, labels and the title";
}
