// The log chart drawn: the colour fill between the value axis minimum and the
// curve (only within the curve's depths, only where the value lies right of
// the minimum, in the fill scale's colours), the vertical marker line and the
// selection frame, looked up pixel by pixel; and a log's picture painted
// through the charts, one column per 3D chart.
#include "kvLogChart.h"
#include "kvLogs.h"

#include "kvKalvoraSettings.h"
#include "kvReportModule.h"

#include <QFile>
#include <QPicture>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

constexpr TColor kLow = 0x00C000;  // value below 50: green
constexpr TColor kHigh = 0xC00000; // from 50 on: blue

// A chart 0..100 by 0..100 (depth, inverted) with one curve: value 20 at
// depth 10, 80 at depth 50, 20 at depth 90.
TekKvLogChartDef MakeChart()
{
    TekKvLogChartDef c;
    TekKvLogs::DummySeriesAdd(c);
    TekKvLogChartSeries *s = TekKvLogs::AddSeries(c, "GR");
    s->Points = {{20, 10}, {80, 50}, {20, 90}};
    s->Color = clBlack;
    c.TitleText = "GR";
    c.BottomAxis.Minimum = 0;
    c.BottomAxis.Maximum = 100;
    c.LeftAxis.Minimum = 0;
    c.LeftAxis.Maximum = 100;
    c.LeftAxis.Inverted = true;
    c.BottomAxis.GridVisible = c.LeftAxis.GridVisible = false;
    c.RightAxis.Visible = false;
    c.FillActive = true;
    c.FillColorScale().ColorNodes().Clear();
    c.FillColorScale().SetDiscrete(true);
    c.FillColorScale().ColorNodes().AddNew(0, kLow);
    c.FillColorScale().ColorNodes().AddNew(50, kHigh);
    c.FillColorScale().ColorNodes().AddNew(1000, kHigh);
    return c;
}

struct TDrawn
{
    QImage Image;
    QRect Plot;
    TekKvLogChart *Chart;
    // Pixel of a value and a depth.
    QPoint At(double AValue, double ADepth) const
    {
        return QPoint(int(std::lround(Chart->xAxis->coordToPixel(AValue))),
                      int(std::lround(Chart->yAxis->coordToPixel(ADepth))));
    }
    QColor Color(QPoint p) const { return Image.pixelColor(p); }
};

TDrawn Draw(TekKvLogChart &AChart, const TekKvLogChartDef &ADef, int w = 300, int h = 500)
{
    AChart.setViewport(QRect(0, 0, w, h));
    AChart.Assign(ADef);
    TDrawn d;
    d.Image = AChart.Paint(w, h, d.Plot);
    d.Chart = &AChart;
    return d;
}

TEST(LogChartPaint, FillUnderTheCurveInTheScaleColours)
{
    const QColor low = kv::toQColor(kLow), high = kv::toQColor(kHigh), white(Qt::white);
    TekKvLogChart chart;
    const TDrawn d = Draw(chart, MakeChart());
    ASSERT_FALSE(d.Image.isNull());
    EXPECT_EQ(d.Image.size(), QSize(300, 500));
    EXPECT_TRUE(d.Plot.isValid() && d.Plot.height() > 300);
    struct Probe
    {
        const char *Name;
        double Value, Depth;
        QColor Expected;
    } probes[] = {
        {"depth 40, curve at 65: the row takes the colour of the curve's value", 10, 40, high},
        {"depth 40, near the curve", 60, 40, high},
        {"depth 20, curve at 35: low colour", 20, 20, low},
        {"depth 15, curve at 27.5", 5, 15, low},
        {"depth 50, curve at 80: high colour up to 79", 75, 50, high},
        {"depth 50, right of the curve", 90, 50, white},
        {"depth 70, right of the curve at 50", 60, 70, white},
        {"above the first point", 10, 5, white},
        {"below the last point", 10, 95, white},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(d.Color(d.At(p.Value, p.Depth)), p.Expected) << p.Name;

    // Switched off: no fill.
    TekKvLogChartDef off = MakeChart();
    off.FillActive = false;
    TekKvLogChart plain;
    const TDrawn e = Draw(plain, off);
    EXPECT_EQ(e.Color(e.At(10, 50)), white);
    // Only the series at position 2 fills: a second series changes nothing.
    TekKvLogChartDef two = MakeChart();
    TekKvLogs::AddSeries(two, "RES")->Points = {{95, 0}, {95, 100}};
    TekKvLogChart second;
    const TDrawn f = Draw(second, two);
    EXPECT_EQ(f.Color(f.At(90, 50)), white);
    EXPECT_EQ(f.Color(f.At(10, 50)), high);
    // Values left of the axis minimum draw nothing on their rows.
    TekKvLogChartDef shifted = MakeChart();
    shifted.BottomAxis.Minimum = 50;
    TekKvLogChart third;
    const TDrawn g = Draw(third, shifted);
    EXPECT_EQ(g.Color(g.At(52, 15)), white) << "value 27.5 < 50";
    EXPECT_EQ(g.Color(g.At(55, 50)), high) << "value 80 > 50";
}

TEST(LogChartPaint, MarkerLineAndSelectionFrame)
{
    TekKvLogChartDef c = MakeChart();
    c.FillActive = false;
    c.VerticalLineActive = true;
    c.VerticalLineValue = 40;
    c.Selected = true;
    TekKvLogChart chart;
    const TDrawn d = Draw(chart, c);
    const int x = d.At(40, 0).x();
    for (const double depth : {2.0, 30.0, 60.0, 97.0})
        EXPECT_EQ(d.Color(QPoint(x, d.At(40, depth).y())), QColor(Qt::black)) << depth;
    EXPECT_EQ(d.Color(QPoint(x + 5, d.At(40, 30).y())), QColor(Qt::white));
    // The frame: lime at the edges, none inside.
    const QColor lime(0, 255, 0);
    EXPECT_EQ(d.Color(QPoint(1, 250)), lime);
    EXPECT_EQ(d.Color(QPoint(298, 250)), lime);
    EXPECT_EQ(d.Color(QPoint(150, 1)), lime);
    EXPECT_EQ(d.Color(QPoint(150, 498)), lime);
    c.Selected = false;
    c.VerticalLineActive = false;
    TekKvLogChart plain;
    const TDrawn e = Draw(plain, c);
    EXPECT_NE(e.Color(QPoint(1, 250)), lime);
    EXPECT_EQ(e.Color(QPoint(x, e.At(40, 30).y())), QColor(Qt::white));
}

TEST(LogPlanes, APicturePaintedThroughTheCharts)
{
    InstallLogChartsUi();
    TekKvLogs logs;
    auto l = std::make_unique<TekKvLog>(&logs);
    l->LogValuesList.resize(2);
    l->LogValuesList[0].SeriesName = "GR";
    l->LogValuesList[1].SeriesName = "RES";
    for (int i = 0; i <= 40; ++i) {
        l->AddLogData("GR", i, 80);
        l->AddLogData("RES", i, 10);
    }
    l->LogDepth = 40;
    TekKvLog *log = logs.AddLog(std::move(l));
    for (const char *name : {"GR", "RES", "GR"}) {
        TekKvLogChartDef *c = logs.Charts3D().AddNew();
        TekKvLogs::DummySeriesAdd(*c);
        TekKvLogs::AddSeries(*c, name)->Color = clBlack;
        c->BottomAxis.Minimum = 0;
        c->BottomAxis.Maximum = 100;
        c->LeftAxis.GridVisible = c->BottomAxis.GridVisible = false;
        c->FillActive = true;
        c->FillColorScale().ColorNodes().Clear();
        c->FillColorScale().ColorNodes().AddNew(0, kHigh);
    }
    logs.Charts3D().Items(0)->Selected = true; // never framed in a picture
    QImage picture;
    int mt = 0, mb = 0;
    log->PaintBitmap(256, 400, picture, mt, mb);
    ASSERT_EQ(picture.size(), QSize(256, 400));
    EXPECT_GT(mt, 0);
    EXPECT_GE(mb, 0);
    EXPECT_TRUE(logs.Charts3D().Items(0)->Selected);
    // Three columns of 85 pixels; the rightmost pixel column stays blank.
    const int y = mt + (400 - mt - mb) / 2;
    auto filled = [&](int AColumn) {
        int n = 0;
        for (int x = AColumn * 85; x < AColumn * 85 + 85; ++x)
            n += picture.pixelColor(x, y) == kv::toQColor(kHigh);
        return n;
    };
    // GR (80) fills most of its plot width, RES (10) a little.
    EXPECT_GT(filled(0), 3 * filled(1));
    EXPECT_GT(filled(1), 0);
    EXPECT_GE(filled(2), filled(0)) << "only the first chart gives room to the depth labels";
    for (int row = 0; row < 400; row += 20)
        EXPECT_EQ(picture.pixelColor(255, row), QColor(Qt::white)) << row;
    EXPECT_NE(picture.pixelColor(1, 200), QColor(0, 255, 0));
    // The series now hold the log's samples.
    EXPECT_EQ(logs.Charts3D().Items(1)->Series[2].Points.size(), 41u);
    EXPECT_EQ(logs.Charts3D().Items(1)->Series[2].Points[40], QPointF(10, 40));

    // The plane's plotting area spans the log's depth at the vertical scale.
    ProjectSettings()->SetVerticalScale(2);
    log->UpdateCharts3D(true);
    const int h = logs.Bitmap().height();
    ASSERT_EQ(h, int(std::lround(256 * 40 * 2 / logs.LogWidth)));
    log->PaintBitmap(256, h, picture, mt, mb);
    EXPECT_NEAR(log->PlaneHeight * (h - mt - mb) / h, 40 * 2, 1e-9);
    EXPECT_NEAR(log->PlaneY + log->PlaneHeight / 2 - log->PlaneHeight * mt / h, 0, 1e-9);
    ResetProjectSettings();
    TekKvLogs::ChartPainter() = nullptr;
}

// The printed report of a log fills the report module's page "Logs.Page1":
// the header and footer texts of the template, the header grid, the caption
// and text cells, one chart picture per print chart in its column (none
// without a recorder) and the frame; the logo box keeps its proportions
// unless stretched. After the run the picture files go.
TEST(LogReport, FillsTheReportModulePage)
{
    struct Case
    {
        int Charts;
        bool Recorder, Stretch;
        double Width; // of a chart column, cm
    };
    const Case cases[] = {{0, true, true, 5.8},
                          {2, true, false, 5.8},
                          {3, true, true, 5.8},
                          {5, true, false, 3.48},
                          {2, false, true, 5.8}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Charts << " charts, recorder " << c.Recorder);
        if (c.Recorder)
            InstallLogChartsUi();
        else
            TekKvLogs::ChartRecorder() = nullptr;
        TekKvLogs logs;
        auto l = std::make_unique<TekKvLog>(&logs);
        l->LogValuesList.resize(1);
        l->LogValuesList[0].SeriesName = "GR";
        for (int i = 0; i <= 40; ++i)
            l->AddLogData("GR", i, 50 + i);
        l->LogDepth = 40;
        l->PrintHeader = "Well DGU 101.1";
        for (int i = 0; i < 9; ++i) {
            l->PrintHdrCaptions[i] = QString("Caption %1").arg(i);
            l->PrintHdrTexts[i] = QString("Text %1").arg(i);
        }
        TekKvLog *log = logs.AddLog(std::move(l));
        for (int i = 0; i < c.Charts; ++i) {
            TekKvLogChartDef *d = logs.ChartsPrint().AddNew();
            TekKvLogs::DummySeriesAdd(*d);
            TekKvLogs::AddSeries(*d, "GR");
        }
        logs.PrintFtrTexts = QStringList{"Footer one", "Footer two"};
        logs.PrintLogoImage = QImage(200, 100, QImage::Format_RGB32);
        logs.PrintLogoImage.fill(Qt::red);
        logs.PrintLogoLeft = 12;
        logs.PrintLogoTop = 1;
        logs.PrintLogoWidth = 4;
        logs.PrintLogoHeight = 4;
        logs.PrintLogoStretch = c.Stretch;

        TfKalvoraReportModule *module = KalvoraReportModule();
        module->RvProject.Reset();
        log->FillReport(*module);
        const TekReportPage *page = module->RvProject.FindPage("Logs.Page1");
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(module->CurrentPage(), page);
        const auto text = [&](const char *AName) {
            const TekReportComponent *t = page->Find(AName);
            return t && t->Kind() == TekReportKind::rkText ? static_cast<const TekReportText *>(t)->Text : QString();
        };
        EXPECT_EQ(text("txtHeader"), "Well DGU 101.1");
        EXPECT_EQ(text("txtFooter1"), "Footer one");
        EXPECT_EQ(text("txtFooter2"), "Footer two");
        // Lines by place (cm): horizontal ones by their top, vertical ones by their left.
        std::multiset<int> hTops, vLefts;
        std::vector<const TekReportText *> cells;
        std::vector<const TekReportMetafile *> pictures;
        const auto cm = [](double AInches) { return int(std::lround(AInches * 2.54 * 100)); };
        for (const auto &comp : page->Components()) {
            switch (comp->Kind()) {
            case TekReportKind::rkLine: {
                const auto *line = static_cast<const TekReportLine *>(comp.get());
                EXPECT_DOUBLE_EQ(line->LineWidth, 2);
                if (line->Height == 0) {
                    hTops.insert(cm(line->Top));
                    EXPECT_EQ(cm(line->Left), 200);
                    EXPECT_EQ(cm(line->Width), 1740);
                } else {
                    vLefts.insert(cm(line->Left));
                }
                break;
            }
            case TekReportKind::rkText:
                if (comp->Name.isEmpty())
                    cells.push_back(static_cast<const TekReportText *>(comp.get()));
                break;
            case TekReportKind::rkMetafile: pictures.push_back(static_cast<const TekReportMetafile *>(comp.get()));
            }
        }
        EXPECT_EQ(hTops, (std::multiset<int>{300, 350, 400, 450, 470, 2770}));
        std::multiset<int> wantV{200, 780, 1360, 1940};
        for (int i = 0; i <= c.Charts; ++i)
            wantV.insert(int(std::lround((i * c.Width + 2.0) * 100)));
        if (c.Charts < 3)
            wantV.insert(1940);
        EXPECT_EQ(vLefts, wantV);
        ASSERT_EQ(cells.size(), 18u);
        // Caption 4 and text 4: column 1, row 1; the texts bold.
        EXPECT_EQ(cells[8]->Text, "Caption 4");
        EXPECT_EQ(cm(cells[8]->Left), 790);
        EXPECT_EQ(cm(cells[8]->Top), 360);
        EXPECT_FALSE(cells[8]->Font.Bold);
        EXPECT_EQ(cells[9]->Text, "Text 4");
        EXPECT_EQ(cm(cells[9]->Left), 930);
        EXPECT_TRUE(cells[9]->Font.Bold);
        EXPECT_DOUBLE_EQ(cells[9]->Font.Size, 7);
        // The logo first, then the charts left to right.
        const int charts = c.Recorder ? c.Charts : 0;
        ASSERT_EQ(pictures.size(), size_t(1 + charts));
        EXPECT_EQ(cm(pictures[0]->Left), 1200);
        EXPECT_EQ(cm(pictures[0]->Width), 400);
        EXPECT_EQ(pictures[0]->MatchSide, c.Stretch ? TekMatchSide::msBoth : TekMatchSide::msInside);
        EXPECT_FALSE(QImage(pictures[0]->FileName).isNull());
        for (int i = 0; i < charts; ++i) {
            const TekReportMetafile *m = pictures[size_t(1 + i)];
            EXPECT_EQ(cm(m->Left), int(std::lround((i * c.Width + 2.0) * 100)));
            EXPECT_EQ(cm(m->Top), 470);
            EXPECT_EQ(cm(m->Width), int(std::lround(c.Width * 100)));
            EXPECT_EQ(cm(m->Height), 2300);
            QPicture recorded;
            EXPECT_TRUE(recorded.load(m->FileName)) << m->FileName.toStdString();
        }
        std::vector<QString> files;
        for (const TekReportMetafile *m : pictures)
            files.push_back(m->FileName);
        log->RemoveReportFiles();
        for (const QString &f : files)
            EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
        module->SetCurrentPage(nullptr);
        module->RvProject.Reset();
    }
    TekKvLogs::ChartPainter() = nullptr;
    TekKvLogs::ChartRecorder() = nullptr;
}

} // namespace
