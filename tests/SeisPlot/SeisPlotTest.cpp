// The seismic plot: the colour picture of a segyio-written section has, at
// known traces and samples, the colour of the value through the colour scale;
// the depth mask, the wiggle points and lines, the data range, gain control,
// and the frame's actors, window, listeners and mouse tools.
#include "ekSPColor.h"
#include "ekSPPlotFrame.h"
#include "ekSPWiggle.h"
#include "ekSeisSection.h"

#include "TestAnswers.h"
#include "TestUtils.h"
#include "kvColor.h"

#include <QImage>

#include <array>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

QRgb ScaleRgb(const TqmColorScale &AScale, double AValue)
{
    return kv::toQColor(AScale.GetColor(AValue)).rgb();
}

std::shared_ptr<std::vector<double>> Data(std::vector<double> AValues)
{
    return std::make_shared<std::vector<double>>(std::move(AValues));
}

TEST(SeisPlot, ColourPictureOfASegyioSectionFollowsTheColourScale)
{
    if (kvtest::runProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import segyio")})
        != 0)
        GTEST_SKIP() << "python3-segyio is not installed";
    QTemporaryDir dir;
    QString out;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-W"), QStringLiteral("ignore"),
                                  QStringLiteral(KV_SECTION_FIXTURE_SCRIPT), dir.path()},
                                 &out),
              0)
        << out.toStdString();
    TekSeisSection section;
    section.ReadSEGY(dir.filePath(QStringLiteral("located.sgy")), 1, 1, true, false);
    ASSERT_EQ(section.n1(), 250);
    ASSERT_EQ(section.n2(), 10);
    auto data = Data(section.GetData());

    struct Case
    {
        const char *Name;
        std::vector<double> Depths;
        double MaxDepth;
    } cases[] = {
        {"no depths", {}, 0},
        {"trace 1 three pixels lower", {0, 3, 0, 0, 0, 0, 0, 0, 0, 0}, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TTSPPlotFrame frame;
        // 25 columns per trace, one row per sample.
        frame.resize(250, 250);
        auto color = std::make_unique<TekSPColor>();
        color->SetData(data, c.Depths, c.MaxDepth, section.n1(), 0, section.d1(), section.n2(), 0, 1);
        color->ColorScale().FitToMinMax(color->getMinimumDataValue(), color->getMaximumDataValue());
        EXPECT_DOUBLE_EQ(color->getMinimumDataValue(), section.MinValue());
        EXPECT_DOUBLE_EQ(color->getMaximumDataValue(), section.MaxValue());
        TekSPColor *actor = color.get();
        frame.AddActor(std::move(color));
        frame.UpdateImage();
        const QImage &image = frame.GetImage();
        ASSERT_EQ(image.size(), QSize(250, 250));
        const TqmColorScale &scale = actor->ColorScale();

        for (int trace : {0, 1, 2, 5, 9}) {
            const int column = 25 * trace + 5;
            const int depth = c.Depths.empty() ? 0 : int(c.Depths[size_t(trace)]);
            // The mask above the trace's start and below its end.
            for (int r = 0; r <= depth; ++r)
                EXPECT_EQ(image.pixel(column, r), ScaleRgb(scale, 0.0)) << "trace " << trace << " row " << r;
            for (int r = 250 + depth - int(c.MaxDepth) + 1; r < 250; ++r)
                EXPECT_EQ(image.pixel(column, r), ScaleRgb(scale, 0.0)) << "trace " << trace << " row " << r;
            // Sample s on row depth + 1 + s, NaN (trace 2, sample 5) as 0.
            for (int s : {0, 1, 5, 77, 200, 240}) {
                const int row = depth + 1 + s;
                if (row > 250 + depth - int(c.MaxDepth))
                    continue;
                const double v = (*data)[size_t(trace * 250 + s)];
                EXPECT_EQ(image.pixel(column, row), ScaleRgb(scale, v))
                    << "trace " << trace << " sample " << s << " value " << v;
            }
        }
        // Neighbouring samples of different colour really differ in the picture.
        EXPECT_NE(image.pixel(5, 20), image.pixel(5, 60));
    }
}

TEST(SeisPlot, DataRangeComesFromTheData)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        std::vector<double> Values;
        double Min, Max;
    } cases[] = {
        {{2e8, 3e8, 2.5e8, 4e8}, 2e8, 4e8}, {{-5e9, -2e8, -3e8, -1e9}, -5e9, -2e8}, {{-1, 0, 7, 2}, -1, 7},
        {{nan, 3, nan, -4}, -4, 3},         {{nan, nan, nan, nan}, 0, 0},
    };
    for (const Case &c : cases) {
        TekSPColor actor;
        actor.SetData(Data(c.Values), {}, 0, 2, 0, 4, 2, 0, 1);
        EXPECT_EQ(actor.getMinimumDataValue(), c.Min);
        EXPECT_EQ(actor.getMaximumDataValue(), c.Max);
    }
}

TEST(SeisPlot, AxesValueLookupAndBadData)
{
    TekSPWiggle actor;
    std::vector<double> v(100 * 50);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = double(i);
    actor.SetData(Data(v), {}, 0, 100, 0, 4, 50, 0, 1);
    EXPECT_EQ(actor.GetMaxTWT(), 400);
    EXPECT_EQ(actor.GetMaxTrace(), 50);
    EXPECT_TRUE(actor.isImageOutdated());
    struct Case
    {
        double Trace, Time, Expected;
    } cases[] = {
        {0, 0, 0},
        {3, 8, 302},
        {3.4, 9.9, 302},
        {3.6, 10.1, 403},
        {49, 396, 4999},
        {49, 1000, 4999},
        {80, 1000, 4999},
        {-3, -10, 0},
        // A time past the end of a trace stays on that trace.
        {10, 500, 1099},
    };
    for (const Case &c : cases)
        EXPECT_EQ(actor.getDataAt(c.Trace, c.Time), c.Expected) << c.Trace << ", " << c.Time;

    // Intervals not above 0 and too few values are refused.
    EXPECT_THROW(actor.SetData(Data(v), {}, 0, 100, 0, 0, 50, 0, 1), ESeisPlotError);
    EXPECT_THROW(actor.SetData(Data(v), {}, 0, 100, 0, 4, 50, 0, -1), ESeisPlotError);
    EXPECT_THROW(actor.SetData(Data(v), {}, 0, 100, 0, std::numeric_limits<double>::quiet_NaN(), 50, 0, 1),
                 ESeisPlotError);
    EXPECT_THROW(actor.SetData(Data({1, 2, 3}), {}, 0, 100, 0, 4, 50, 0, 1), ESeisPlotError);
}

TEST(SeisPlot, WigglePointsClipToThePlotRange)
{
    struct Case
    {
        const char *Name;
        std::vector<double> Samples;
        std::vector<QPointF> Points; // time in units of d1 = 2
    } cases[] = {
        {"over the top and back", {0, 2, 0}, {{0, 0}, {1, 1}, {3, 1}}},
        {"inside", {0.5, -0.5, 0.25}, {{0, 0.5}, {2, -0.5}, {4, 0.25}}},
        {"below and back", {0, -3, 1}, {{0, 0}, {2.0 / 3, -1}, {2 + 2.0 / 4 * 2, -1}}},
        {"ends below", {0, 0.5, -2}, {{0, 0}, {2, 0.5}, {2 + 1.5 / 2.5 * 2, -1}, {4, -1}}},
        {"a run above stays on the edge", {3, 4, 5}, {{0, 1}, {2, 1}, {4, 1}, {4, 1}}},
        {"NaN as 0", {std::numeric_limits<double>::quiet_NaN(), 0.5}, {{0, 0}, {2, 0.5}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TekSPWiggle w;
        w.SetData(Data(c.Samples), {}, 0, int(c.Samples.size()), 0, 2, 1, 0, 1);
        w.MinPlotValue = -1;
        w.MaxPlotValue = 1;
        const std::vector<QPointF> p = w.WigglePoints(0, 0, int(c.Samples.size()));
        ASSERT_EQ(p.size(), c.Points.size());
        for (size_t i = 0; i < p.size(); ++i) {
            EXPECT_NEAR(p[i].x(), c.Points[i].x(), 1e-12) << i;
            EXPECT_NEAR(p[i].y(), c.Points[i].y(), 1e-12) << i;
        }
    }

    // Painted: silent traces are black vertical lines at their baselines, a
    // trace of full-range values swings half a trace width to the right.
    const int n1 = 20, n2 = 5;
    std::vector<double> d(size_t(n1 * n2), 0.0);
    for (int j = 0; j < n1; ++j)
        d[size_t(3 * n1 + j)] = 1.0;
    TekSPWiggle w;
    w.SetData(Data(d), {}, 0, n1, 0, 1, n2, 0, 1);
    w.MinPlotValue = -1;
    w.MaxPlotValue = 1;
    QImage image(120, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    w.SetViewport(0, 0, 120, 100, 0, n1, 0, n2 - 1);
    w.Paint(image);
    // w = 120 / (4 + 1) = 24 pixels per trace.
    for (int k : {1, 2, 4})
        for (int y : {10, 50, 90})
            EXPECT_EQ(image.pixel(24 * k, y), qRgb(0, 0, 0)) << "trace " << k << " y " << y;
    for (int y : {10, 50, 90}) {
        EXPECT_EQ(image.pixel(24 * 3 + 12, y), qRgb(0, 0, 0)) << y;
        EXPECT_EQ(image.pixel(24 * 3, y), qRgb(255, 255, 255)) << y;
    }
}

TEST(SeisPlot, GainControl)
{
    struct Refused
    {
        double Wagc, Trap, Clip, Qclip;
        const char *Message;
    } refused[] = {
        {20, -1, 0, 1, "trap = -1.000000, must be positive.\\nGain will not be applied."},
        {20, 0, -2, 1, "clip = -2.000000, must be positive.\\nGain will not be applied."},
        {20, 0, 0, 1.5, "qclip = 1.500000, must be between 0 and 1.\\nGain will not be applied."},
        {3, 0, 0, 1, "wagc=3 must be positive and larger than samplingrate 4.\\nGain will not be applied."},
        {400, 0, 0, 1, "wagc=400 too long for trace.\\nGain will not be applied."},
    };
    const int n1 = 50, n2 = 3;
    std::vector<double> original(size_t(n1 * n2));
    for (size_t i = 0; i < original.size(); ++i)
        original[i] = std::sin(0.37 * double(i)) * (1 + double(i % 7));
    for (const Refused &r : refused) {
        kvtest::TAnswers answers;
        TekSPColor a;
        auto data = Data(original);
        a.SetData(data, {}, 0, n1, 0, 4, n2, 0, 1);
        EXPECT_FALSE(a.applyGain(0, 0, 0, 1, true, false, r.Wagc, r.Trap, r.Clip, r.Qclip, false, false, false, false,
                                 1, 0, false));
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_EQ(answers.Texts[0], QString::fromLatin1(r.Message));
        EXPECT_EQ(*data, original);
    }
    {
        // Neither agc nor gagc: nothing changes.
        kvtest::TAnswers answers;
        TekSPColor a;
        auto data = Data(original);
        a.SetData(data, {}, 0, n1, 0, 4, n2, 0, 1);
        EXPECT_TRUE(a.applyGain(0, 0, 0, 1, false, false, 3, 0, 0, 1, false, false, false, false, 1, 0, false));
        EXPECT_EQ(*data, original);
        EXPECT_TRUE(answers.Texts.isEmpty());
    }
    // AGC per trace and over the whole panel against a direct computation:
    // value / sqrt(sum of squares in the window / divisor). The window starts
    // as values 0 .. h; each later step takes in value i + h and gives up
    // value i - h, so value 0 stays in and the window of step i > h is 0 and
    // i - h + 1 .. i + h. The divisor starts at 2h + 1, grows by one per
    // step while the window fills and shrinks by one per step at the end.
    auto direct = [](const std::vector<double> &s, int h) {
        const int n = int(s.size());
        std::vector<double> out(s.size());
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            const int from = i <= h ? 0 : i - h + 1;
            if (i > h)
                sum += s[0] * s[0];
            for (int k = from; k <= std::min(n - 1, i + h); ++k)
                sum += s[size_t(k)] * s[size_t(k)];
            const int m = i <= h ? 2 * h + 1 + i : i < n - h ? 3 * h + 1 : 3 * h + 1 - (i - (n - h) + 1);
            out[size_t(i)] = sum / m <= 0 ? 0 : s[size_t(i)] / std::sqrt(sum / m);
        }
        return out;
    };
    for (const int panel : {0, 1}) {
        SCOPED_TRACE(panel);
        TekSPColor a;
        auto data = Data(original);
        a.SetData(data, {}, 0, n1, 0, 4, n2, 0, 1);
        // wagc 24 over d1 4: 6 samples, half window 3.
        ASSERT_TRUE(a.applyGain(panel, 0, 0, 1, true, false, 24, 0, 0, 1, false, false, false, false, 1, 0, false));
        std::vector<double> expected;
        if (panel == 0) {
            for (int t = 0; t < n2; ++t) {
                const std::vector<double> trace(original.begin() + t * n1, original.begin() + (t + 1) * n1);
                const std::vector<double> e = direct(trace, 3);
                expected.insert(expected.end(), e.begin(), e.end());
            }
        } else {
            expected = direct(original, 3);
        }
        ASSERT_EQ(data->size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR((*data)[i], expected[i], 1e-12) << i;
    }
}

struct TFrameFixture
{
    TTSPPlotFrame Frame;
    std::shared_ptr<std::vector<double>> Values;
    std::vector<std::array<double, 4>> Windows;
    TFrameFixture()
    {
        Frame.resize(200, 100);
        // 20 traces of 50 samples at 4 (ms): value = 1000 x trace + sample.
        std::vector<double> v(20 * 50);
        for (int t = 0; t < 20; ++t)
            for (int s = 0; s < 50; ++s)
                v[size_t(t * 50 + s)] = 1000 * t + s;
        Values = Data(v);
        auto color = std::make_unique<TekSPColor>();
        color->SetData(Values, {}, 0, 50, 0, 4, 20, 0, 1);
        Frame.AddActor(std::move(color));
        Frame.AddBufferChangeListener(QStringLiteral("test"), [this](double a, double b, double c, double d) {
            Windows.push_back({a, b, c, d});
        });
    }
};

TEST(SeisPlotFrame, ActorsListenersAndWindow)
{
    TFrameFixture f;
    TTSPPlotFrame &frame = f.Frame;
    // A second colour actor replaces the first; a wiggle lives beside it.
    auto second = std::make_unique<TekSPColor>();
    second->SetData(f.Values, {}, 0, 50, 0, 4, 20, 0, 1);
    TekSPActor *secondPtr = second.get();
    frame.AddActor(std::move(second));
    auto wiggle = std::make_unique<TekSPWiggle>();
    wiggle->SetData(f.Values, {}, 0, 50, 0, 4, 20, 0, 1);
    frame.AddActor(std::move(wiggle));
    EXPECT_EQ(frame.GetActorCount(), 2);
    EXPECT_EQ(frame.GetActor(QStringLiteral("TekSPColor")), secondPtr);
    EXPECT_NE(frame.GetActor(QStringLiteral("TekSPWiggle")), nullptr);

    // No window yet: the full extent; then a window stays until the next one.
    frame.UpdateImage();
    ASSERT_EQ(f.Windows.size(), 1u);
    EXPECT_EQ(f.Windows.back(), (std::array<double, 4>{0, 20, 0, 200}));
    frame.UpdateImage(40, 120, 5, 15);
    EXPECT_EQ(f.Windows.back(), (std::array<double, 4>{5, 15, 40, 120}));
    EXPECT_EQ(frame.BufferMinX(), 5);
    EXPECT_EQ(frame.BufferMaxTWT(), 120);
    frame.UpdateImage();
    EXPECT_EQ(f.Windows.back(), (std::array<double, 4>{5, 15, 40, 120}));
    EXPECT_EQ(frame.GetImage().size(), QSize(200, 100));

    EXPECT_THROW(frame.AddBufferChangeListener(QStringLiteral("test"), {}), EListError);
    frame.SetOnShowInfo([](int, double, double) {});
    EXPECT_THROW(frame.SetOnShowInfo([](int, double, double) {}), EInvalidArgument);

    frame.RemoveActor(QStringLiteral("TekSPColor"));
    EXPECT_EQ(frame.GetActorCount(), 1);
    frame.RemoveAllActors();
    EXPECT_EQ(frame.GetActorCount(), 0);
    EXPECT_EQ(frame.GetFirstActor(), nullptr);
    EXPECT_EQ(frame.BufferMinTWT(), 0);
}

TEST(SeisPlotFrame, MouseTools)
{
    TFrameFixture f;
    TTSPPlotFrame &frame = f.Frame;
    std::vector<TSPToolStateSet> toolChanges;
    frame.AddToolChangeListener(QStringLiteral("t"), [&](TSPToolStateSet s) { toolChanges.push_back(s); });
    std::vector<double> values;
    frame.AddCurrentValueListener(QStringLiteral("v"), [&](double v) { values.push_back(v); });
    frame.UpdateImage();

    // The four exclusive tools; read value combines with any.
    frame.SetEnableReadValue(true);
    frame.SetEnablePan(true);
    frame.SetEnableZoomIn(true);
    EXPECT_TRUE(frame.EnableZoomIn());
    EXPECT_FALSE(frame.EnablePan());
    EXPECT_TRUE(frame.EnableReadValue());
    EXPECT_EQ(toolChanges.size(), 3u);

    // 200 x 100 pixels over 20 traces and 200 ms: 10 pixels per trace, 2 ms per row.
    frame.ImageMouseDown(QPoint(50, 20));
    frame.ImageMouseMove(QPoint(100, 60));
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 1000 * 10 + 30); // trace 10, 120 ms
    frame.ImageMouseUp(QPoint(100, 60));
    EXPECT_EQ(f.Windows.back(), (std::array<double, 4>{5, 10, 40, 120}));
    EXPECT_FALSE(frame.EnableZoomIn());
    EXPECT_TRUE(frame.EnableReadValue());

    // Pan: the band from trace 8 at 80 ms to trace 6 at 60 ms (40 pixels per
    // trace, 0.8 ms per row now) moves the window by 2 traces and 20 ms, held
    // inside the full extent.
    frame.SetEnablePan(true);
    frame.ImageMouseDown(QPoint(100, 50));
    frame.ImageMouseMove(QPoint(20, 25));
    frame.ImageMouseUp(QPoint(20, 25));
    EXPECT_EQ(f.Windows.back(), (std::array<double, 4>{3, 8, 20, 100}));
    frame.SetEnablePan(true);
    frame.ImageMouseDown(QPoint(199, 99));
    frame.ImageMouseUp(QPoint(0, 0));
    EXPECT_EQ(f.Windows.back(), (std::array<double, 4>{0, 3, 0, 20}));
    EXPECT_FALSE(frame.EnablePan());

    // Zoom out: the full extent.
    frame.SetEnableZoomOut(true);
    frame.ImageMouseUp(QPoint(3, 3));
    EXPECT_EQ(f.Windows.back(), (std::array<double, 4>{0, 20, 0, 200}));

    // Info: the trace number (1-based) and the value of the trace under the mouse.
    int infoTrace = -1;
    double infoTime = -1, infoValue = -1;
    frame.SetOnShowInfo([&](int t, double time, double v) {
        infoTrace = t;
        infoTime = time;
        infoValue = v;
    });
    frame.SetEnableInfoTool(true);
    frame.ImageMouseUp(QPoint(70, 40));
    EXPECT_EQ(infoTrace, 8);
    EXPECT_EQ(infoTime, 80);
    EXPECT_EQ(infoValue, 7000 + 20);
    EXPECT_FALSE(frame.EnableInfoTool());

    frame.ResetTools();
    EXPECT_EQ(frame.Tools(), TSPToolStateSet{});
}

} // namespace
