// The charts load at their first use: this test program reaches them as the
// programs do, through the charts' stand-in. Until a chart is made neither the
// charts' library nor QCustomPlot nor Qt Print Support is loaded; the colour
// scale legend's bar then loads them, draws its scale, signals its drawing
// and follows its scale.
#include "qmColorBar.h"
#include "qmColorScale.h"
#include "qmColorScaleLegend.h"
#include "TestUtils.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>

TEST(ChartsOnDemand, TheFirstChartLoadsTheChartsAndDrawsThem)
{
#ifndef KV_CHARTS_ON_DEMAND
    GTEST_SKIP() << "this build links the charts themselves";
#endif
    const QStringList charts = {QStringLiteral("libkv_charts."), QStringLiteral("libQCustomPlot"),
                                QStringLiteral("libQt6PrintSupport.")};
    ASSERT_EQ(kvtest::mappedLibraries(QCoreApplication::applicationPid(), charts), QStringList())
        << "loaded before the first chart";

    TqmColorScale scale;
    scale.ColorNodes().AddNew(0, kv::rgbColor(0, 0, 0));
    scale.ColorNodes().AddNew(100, kv::rgbColor(255, 255, 255));
    QPointer<TfColorScaleLegend> legend = new TfColorScaleLegend;
    legend->SetColorScale(&scale);
    legend->resize(120, 400);
    legend->show();
    QCoreApplication::processEvents();

    QStringList loaded = kvtest::mappedLibraries(QCoreApplication::applicationPid(), charts);
    loaded.sort();
    ASSERT_EQ(loaded.size(), 3) << loaded.join(u' ').toStdString();
    EXPECT_TRUE(loaded[0].startsWith(QStringLiteral("libQCustomPlot")));
    EXPECT_TRUE(loaded[1].startsWith(QStringLiteral("libQt6PrintSupport.")));
    EXPECT_TRUE(loaded[2].startsWith(QStringLiteral("libkv_charts.")));

    // The bar draws the ramp from black at the bottom to white at the top.
    QWidget *bar = legend->ColorBar();
    const QImage image = bar->grab().toImage();
    ASSERT_FALSE(image.isNull());
    int darkest = 255, lightest = 0;
    for (int y = 0; y < image.height(); ++y) {
        const int grey = qGray(image.pixel(image.width() / 2, y));
        darkest = std::min(darkest, grey);
        lightest = std::max(lightest, grey);
    }
    EXPECT_LT(darkest, 40);
    EXPECT_GT(lightest, 215);

    // A connection to QCustomPlot's signal made in the charts' library fires
    // when the chart is drawn: the signal's address is the same for
    // QCustomPlot and for the charts, both bound through the stand-ins.
    int replots = 0;
    EXPECT_TRUE(legend->ColorBar()->OnAfterReplot(legend, [&replots] { ++replots; }));
    legend->ColorBar()->replot();
    EXPECT_EQ(replots, 1);

    // It follows its scale, through the library it loaded.
    scale.ColorNodes()[1]->SetValue(400);
    scale.FireUpdate();
    EXPECT_EQ(legend->ColorBar()->MaxValue(), 400.0);
    legend->close();
    delete legend;
}
