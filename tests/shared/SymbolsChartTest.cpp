// Symbols chart and legend: height per list, colour boxes and text drawn
// after the chart, legend fields kept in the settings store, the window
// freeing itself on close.
#include "qmRegistry.h"
#include "qmSymbolsChart.h"
#include "qmSymbolsLegend.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace {

// Checks the symbols chart, its legend window and the settings dialog by rendering to an image and
// reading pixels, and by reading the stored legend fields back. A chart works on a list that the
// test owns, and a change to that list shows in the height only after UpdateLegend. The legend
// window takes its fields from the settings store when it is built, so tests that open one reset
// the store first. This helper gives symbol i the value i + 1 and a green part of 10 * i, so that
// each line has its own colour.
void fill(TqmSymbols &list, int n)
{
    for (int i = 0; i < n; ++i)
        list.AddNew(i + 1, QStringLiteral("c%1").arg(i), QStringLiteral("Text %1").arg(i),
                    kv::rgbColor(200, 10 * i, 30));
}

// Number of dark pixels in the text column of legend line i.
int textPixels(const QImage &img, int line)
{
    int n = 0;
    for (int y = 8 + line * 15; y < 8 + line * 15 + 12; ++y)
        for (int x = 35; x < 150; ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

void clearLegendSettings()
{
    TqmRegistry reg(QStringLiteral("Software\\Ekor\\Shared"));
    // Writes the starting values instead of removing them: LegendValue false, the other two true.
    // The string_view makes the comparison one of text, not of pointers.
    for (const char *v : {"LegendValue", "LegendCode", "LegendText"})
        reg.SetValue(QStringLiteral("\\fSymbolsLegend"), QLatin1String(v), v != std::string_view("LegendValue"));
}

} // namespace

TEST(SymbolsChartTest, HeightFollowsTheList)
{
    TqmSymbolsChart chart;
    EXPECT_EQ(chart.height(), 200);
    EXPECT_FALSE(chart.legend->visible());
    chart.UpdateLegend(); // no list: nothing happens
    EXPECT_EQ(chart.height(), 200);
    TqmSymbols list;
    fill(list, 10);
    chart.SetSymbols(&list);
    // Each symbol takes 15 pixels and 15 more are added: 10 * 15 + 15 = 165. The emptied list
    // below leaves just the 15.
    EXPECT_EQ(chart.height(), 165);
    list.Clear();
    chart.UpdateLegend();
    EXPECT_EQ(chart.height(), 15);
}

TEST(SymbolsChartTest, DrawsBoxesAndTexts)
{
    TqmSymbolsChart chart;
    chart.resize(200, 100);
    TqmSymbols list;
    fill(list, 3);
    chart.SetSymbols(&list);
    const QImage img = chart.RenderImage(200, chart.height());
    for (int i = 0; i < 3; ++i) {
        // The four pixel checks mark out the box: x = 29 is its last column and x = 30 lies
        // outside, and y + 12 is the first row below it.
        const int y = 8 + i * 15;
        EXPECT_EQ(QColor(img.pixel(10, y + 5)), kv::toQColor(list[i]->Color())) << i;
        EXPECT_EQ(QColor(img.pixel(29, y)), kv::toQColor(list[i]->Color())) << i;
        EXPECT_NE(QColor(img.pixel(30, y + 5)), kv::toQColor(list[i]->Color())) << i;
        EXPECT_NE(QColor(img.pixel(10, y + 12)), kv::toQColor(list[i]->Color())) << i;
        EXPECT_GT(textPixels(img, i), 10) << i;
    }
    // An empty field set removes the texts but keeps the colour boxes.
    chart.SetLegendFields(TqmSymbolFieldTypes());
    const QImage bare = chart.RenderImage(200, chart.height());
    EXPECT_EQ(QColor(bare.pixel(10, 13)), kv::toQColor(list[0]->Color()));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(textPixels(bare, i), 0) << i;
}

TEST(SymbolsChartTest, LegendReadsAndWritesItsFields)
{
    clearLegendSettings();
    TqmSymbols list;
    fill(list, 2);
    {
        auto *legend = new TfSymbolsLegend;
        legend->SetSymbols(&list);
        // First legend: code and text, not the value.
        EXPECT_EQ(legend->cSymbolsChart->LegendFields(),
                  (TqmSymbolFieldTypes{TqmSymbolFieldType::sftCode, TqmSymbolFieldType::sftText}));
        EXPECT_EQ(legend->cSymbolsChart->height(), 45);
        TfSymbolsLegendSettings dlg;
        dlg.SetSymbolsChart(legend->cSymbolsChart);
        dlg.ShowFields();
        EXPECT_FALSE(dlg.cbValue->isChecked());
        EXPECT_TRUE(dlg.cbCode->isChecked());
        dlg.cbCode->setChecked(false);
        dlg.cbText->setChecked(false);
        dlg.bApplyClick();
        EXPECT_EQ(legend->cSymbolsChart->LegendFields(), TqmSymbolFieldTypes());
        delete legend;
    }
    TfSymbolsLegend next;
    // The first window is gone by now, so the empty field set can only come from the settings
    // store.
    EXPECT_EQ(next.cSymbolsChart->LegendFields(), TqmSymbolFieldTypes());
    TqmRegistry reg(QStringLiteral("Software\\Ekor\\Shared"));
    // The default passed is true, so a false result proves that the value was really stored.
    EXPECT_FALSE(reg.GetValue(QStringLiteral("\\fSymbolsLegend"), QStringLiteral("LegendCode"), true));
    clearLegendSettings();
}

TEST(SymbolsChartTest, CloseFreesTheWindowWhateverTheHandlerSays)
{
    clearLegendSettings();
    // QPointer turns null when the window is destroyed, so the test can detect this without
    // touching a freed object.
    QPointer<TfSymbolsLegend> legend = new TfSymbolsLegend;
    int calls = 0;
    legend->SetOnBeforeClose([&](QObject *, TfSymbolsLegend::TCloseAction &action) {
        ++calls;
        // Asks for the window to stay; it is freed all the same.
        action = TfSymbolsLegend::TCloseAction::caNone;
    });
    legend->show();
    legend->close();
    // No event loop runs here, so the pending deletion has to be delivered by hand before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(legend.isNull());
}
