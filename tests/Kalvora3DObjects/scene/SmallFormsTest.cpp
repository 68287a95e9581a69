// Statistics dialog, value slider, multi-blend settings and snap settings frame.
#include "kvSmallForms.h"

#include "kvFormatSettings.h"
#include "qmCustomChart.h"
#include "qmTypes.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Cuts the summary into lines so the tests can address one by its index: 0 is the count, 1 the
// sum, 5 the deviation, 6 the variance and 7 the X range.
QStringList summaryLines(const TfKalvoraStatisticsCoords &dlg)
{
    return dlg.mSummary->toPlainText().split(QLatin1Char('\n'));
}

} // namespace

TEST(StatisticsCoords, SummaryOfFourPoints)
{
    TqmCoords coords;
    // The fourth argument is the data value. The sum, mean, deviation and histogram come from it,
    // while X, Y and Z appear just as ranges.
    coords.AddNew(1000, 2000, 10, 1);
    coords.AddNew(1010.26, 2005, 12, 2);
    coords.AddNew(1003, 2100, -5, 3);
    coords.AddNew(999, 2050, 7.04, 4);
    TfKalvoraStatisticsCoords dlg;
    dlg.SetCoords(&coords);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("XYZ Statistics"));
    EXPECT_DOUBLE_EQ(dlg.DataSum(), 10);
    EXPECT_DOUBLE_EQ(dlg.DataMean(), 2.5);
    EXPECT_DOUBLE_EQ(dlg.DataMin(), 1);
    EXPECT_DOUBLE_EQ(dlg.DataMax(), 4);
    // The variance divides by n - 1: the squared distances from 2.5 are 2.25, 0.25, 0.25 and 2.25,
    // together 5, and 5 / 3 = 1.6666667. Its root is 1.2909944.
    EXPECT_NEAR(dlg.DataStdDev(), 1.2909944, 1e-7);
    EXPECT_NEAR(dlg.DataSampVar(), 5.0 / 3.0, 1e-12);
    // Two number formats meet here. Statistics use up to eight significant digits without trailing
    // zeros, and coordinate ranges use one fixed decimal, so 1010.26 becomes 1010.3 and 999
    // becomes 999.0.
    EXPECT_EQ(summaryLines(dlg),
              (QStringList{"Count: 4", "Sum: 10", "Min: 1", "Max: 4", "Mean: 2.5", "Standard Deviation: 1.2909944",
                           "Sample Variance: 1.6666667", "MinX - MaxX: 999.0 - 1010.3", "MinY - MaxY: 2000.0 - 2100.0",
                           "MinZ - MaxZ: -5.0 - 12.0"}));

    // The histogram of 1, 2, 3, 4: two bins.
    const TKvHistogram &h = dlg.Histogram();
    // The width is 3.5 times the deviation divided by the cube root of n: 3.5 x 1.2909944 / 1.5874
    // = 2.8464644. The range of 3 is a little wider than one bin, so there are two. The first runs
    // from 1 to about 3.85 and takes 1, 2 and 3; the second takes 4.
    EXPECT_NEAR(h.BinWidth, 2.8464644, 1e-7);
    ASSERT_EQ(h.Counts, (std::vector<int>{3, 1}));
    EXPECT_EQ(h.Cumulative, (std::vector<int>{3, 4}));
    // A centre is the minimum plus half a width, 1 + 1.4232322, and the next one lies a full width
    // further.
    EXPECT_NEAR(h.Centers[0], 2.4232322, 1e-7);
    EXPECT_NEAR(h.Centers[1], 5.2696966, 1e-7);
    EXPECT_EQ(dlg.chFrequency->xAxis->label(), QStringLiteral("Value"));
    EXPECT_EQ(dlg.chFrequency->yAxis->label(), QStringLiteral("Frequency"));
    EXPECT_EQ(dlg.chFrequency->yAxis2->label(), QStringLiteral("Cumulative Frequency"));
    EXPECT_FALSE(dlg.chFrequency->yAxis2->grid()->visible());
    ASSERT_EQ(dlg.chFrequency->graphCount(), 1);
    EXPECT_EQ(dlg.chFrequency->graph(0)->data()->size(), 2);
}

TEST(StatisticsCoords, DecimalSeparatorFollowsTheProgramSettings)
{
    // The separator is changed before the dialog builds its text, so the summary is formatted with
    // the comma from the start.
    TScopedDecimalSeparator comma(QLatin1Char(','));
    TqmCoords coords;
    coords.AddNew(1.26, 2, 3, 0.5);
    coords.AddNew(2, 3, 4, 1);
    TfKalvoraStatisticsCoords dlg;
    dlg.SetCoords(&coords);
    dlg.show();
    const QStringList lines = summaryLines(dlg);
    // The sum 0.5 + 1 and the rounded 1.26 go through the two different formats, so both are shown
    // to obey the separator.
    EXPECT_EQ(lines[1], QStringLiteral("Sum: 1,5"));
    EXPECT_EQ(lines[7], QStringLiteral("MinX - MaxX: 1,3 - 2,0"));
}

TEST(StatisticsCoords, OnePointAndNoPoints)
{
    TqmCoords one;
    // With one value the n - 1 divisor would be zero. Deviation and variance are reported as 0
    // instead.
    one.AddNew(5, 6, 7, 42);
    TfKalvoraStatisticsCoords dlg;
    dlg.SetCoords(&one);
    dlg.show();
    const QStringList lines = summaryLines(dlg);
    EXPECT_EQ(lines[0], QStringLiteral("Count: 1"));
    EXPECT_EQ(lines[5], QStringLiteral("Standard Deviation: 0"));
    EXPECT_EQ(lines[6], QStringLiteral("Sample Variance: 0"));
    // No spread: one bar at the value holding the point.
    EXPECT_EQ(dlg.Histogram().Counts, std::vector<int>{1});
    EXPECT_DOUBLE_EQ(dlg.Histogram().Centers[0], 42);

    // No points at all must still fill the form: the count reads 0 and the histogram has no bins.
    TqmCoords none;
    TfKalvoraStatisticsCoords empty;
    empty.SetCoords(&none);
    empty.show();
    EXPECT_EQ(summaryLines(empty)[0], QStringLiteral("Count: 0"));
    EXPECT_TRUE(empty.Histogram().Counts.empty());
}

TEST(StatisticsHistogram, EveryValueIsCountedOnce)
{
    // Evenly spread values, two clusters at the ends, no spread at all, and an uneven set with a
    // negative and a far value. In the second, the deviation is about 5.35 and the width about
    // 9.35, so the range of 10 needs two bins.
    const std::vector<std::vector<double>> cases = {
        {1, 2, 3, 4},
        {0, 0, 0, 0, 10, 10, 10, 10},
        {5, 5, 5},
        {-3, 1e-9, 2.5, 7, 7, 100},
    };
    for (const auto &values : cases) {
        TqmCoords coords;
        for (double v : values)
            coords.AddNew(0, 0, 0, v);
        TfKalvoraStatisticsCoords dlg;
        dlg.SetCoords(&coords);
        // Called directly, because filling the histogram does not need the window to be shown.
        dlg.FillForm();
        const TKvHistogram &h = dlg.Histogram();
        // Must stop the test when it fails, since back() on an empty vector is undefined.
        ASSERT_FALSE(h.Cumulative.empty());
        // The last cumulative count equals the number of values when no value is dropped at an
        // edge and none is counted in two bins.
        EXPECT_EQ(h.Cumulative.back(), int(values.size()));
    }
    // n = 8, sd = 4: w = 3.5 x 4 / 2 = 7 and a range of 14 is exactly two
    // bins; the maximum lies on the last edge and still counts.
    const TKvHistogram h = ComputeHistogram({0, 0, 0, 0, 0, 0, 0, 14}, 0, 14, 4);
    EXPECT_DOUBLE_EQ(h.BinWidth, 7);
    EXPECT_EQ(h.Counts, (std::vector<int>{7, 1}));
    EXPECT_EQ(h.Cumulative, (std::vector<int>{7, 8}));
    EXPECT_DOUBLE_EQ(h.Centers[1], 10.5);
}

TEST(StatisticsCoords, ScatterFollowsTheCheckedRadioButton)
{
    TqmCoords coords;
    coords.AddNew(1, 2, 3, 4);
    coords.AddNew(5, 6, 7, 8);
    TfKalvoraStatisticsCoords dlg;
    dlg.SetCoords(&coords);
    dlg.show();
    // Each row holds a button, the two expected axis titles and the expected first point. The
    // first three plot a coordinate against the value, the last X against Y.
    const struct
    {
        QRadioButton *rb;
        const char *x, *y;
        double firstX, firstY;
    } cases[] = {{dlg.rbXVal, "X", "Value", 1, 4},
                 {dlg.rbYVal, "Y", "Value", 2, 4},
                 {dlg.rbZVal, "Z", "Value", 3, 4},
                 {dlg.rbXY, "X", "Y", 1, 2}};
    // X against Y is the view before any click. It comes last in the table, so clicking its button
    // is a real change back from Z.
    EXPECT_EQ(dlg.chScatter->yAxis->label(), QStringLiteral("Y"));
    for (const auto &c : cases) {
        c.rb->click();
        EXPECT_EQ(dlg.chScatter->xAxis->label(), QString::fromLatin1(c.x));
        EXPECT_EQ(dlg.chScatter->yAxis->label(), QString::fromLatin1(c.y));
        // A click must replace the old graph. If graphs piled up, the count would rise with every
        // case and graph 0 would show old data.
        ASSERT_EQ(dlg.chScatter->graphCount(), 1);
        auto data = dlg.chScatter->graph(0)->data();
        ASSERT_EQ(data->size(), 2);
        EXPECT_DOUBLE_EQ(data->at(0)->key, c.firstX);
        EXPECT_DOUBLE_EQ(data->at(0)->value, c.firstY);
    }
}

TEST(StatisticsFormat, GeneralFormWithEightDigits)
{
    // The limit is eight significant digits. 12345678 fits and stays plain, while 123456789 needs
    // nine and turns to exponent form, rounded. 99999999.7 rounds up to nine digits and so also
    // becomes 1E8. The exponent has no plus sign and no leading zeros.
    const struct
    {
        double v;
        const char *text;
    } cases[] = {{0, "0"},
                 {1.5, "1.5"},
                 {1.0 / 3, "0.33333333"},
                 {12345678, "12345678"},
                 {123456789, "1.2345679E8"},
                 {-2.0 / 3, "-0.66666667"},
                 {0.000001234, "1.234E-6"},
                 {99999999.7, "1E8"}};
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStrGeneral8(c.v), QString::fromLatin1(c.text)) << c.v;
}

TEST(ValueSlider, RoundsLimitsAndKeepsTheIncrement)
{
    TfrmKalvoraValueSliderForm dlg(nullptr, 3, 250, 0.125);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Slider Settings"));
    EXPECT_DOUBLE_EQ(dlg.Frame->seMin->value(), 3);
    EXPECT_DOUBLE_EQ(dlg.Frame->seMax->value(), 250);
    EXPECT_DOUBLE_EQ(dlg.Frame->seInc->value(), 0.125);
    // The limits are returned as whole numbers, so 2.6 becomes 3, and 99.5 goes to 100, the even
    // one of its two neighbours. The increment is not rounded.
    dlg.Frame->seMin->setValue(2.6);
    dlg.Frame->seMax->setValue(99.5);
    // A spin box rounds to its number of decimals, so this value survives only with at least six
    // of them.
    dlg.Frame->seInc->setValue(0.333333);
    dlg.bOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Min(), 3);
    EXPECT_EQ(dlg.Max(), 100); // half to even
    EXPECT_DOUBLE_EQ(dlg.Increment(), 0.333333);

    // Limits of the spin edits.
    dlg.Frame->seMax->setValue(0);
    EXPECT_DOUBLE_EQ(dlg.Frame->seMax->value(), 1);
    dlg.Frame->seMin->setValue(-5);
    EXPECT_DOUBLE_EQ(dlg.Frame->seMin->value(), 0);
    EXPECT_DOUBLE_EQ(dlg.Frame->seMax->singleStep(), 10);

    TfrmKalvoraValueSliderForm cancelled(nullptr, 1, 2, 3);
    cancelled.bCancel->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST(MultiBlend, DefaultsLimitsAndSettings)
{
    TTFrmMultiBlendSettings dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Multi Blend Settings"));
    int factor = 0;
    // The zeros differ from the expected defaults, so the checks prove that GetSettings wrote the
    // three outputs.
    double block = 0, buffer = 0;
    dlg.GetSettings(factor, block, buffer);
    EXPECT_EQ(factor, 1);
    EXPECT_DOUBLE_EQ(block, 100);
    EXPECT_DOUBLE_EQ(buffer, 10);
    // Out of range on purpose: 9 is cut to the highest factor 5 and a block of 0.5 is raised to 1.
    // The buffer of 12.5 is within its limits and stays.
    dlg.seFactor->setValue(9);
    dlg.seBlock->setValue(0.5);
    dlg.seBuffer->setValue(12.5);
    dlg.GetSettings(factor, block, buffer);
    EXPECT_EQ(factor, 5);
    EXPECT_DOUBLE_EQ(block, 1);
    EXPECT_DOUBLE_EQ(buffer, 12.5);
    dlg.seFactor->setValue(0);
    dlg.GetSettings(factor, block, buffer);
    EXPECT_EQ(factor, 1);
    dlg.bOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

namespace {

// A minimal snap object. Both setters count their calls in writes, which lets the test tell a
// change of the object from a mere read of the controls.
struct Snappable : IekKvSnappable
{
    double std = 0.5;
    QString prefix = QStringLiteral("Snap_");
    int writes = 0;
    double GetSnapSTD() override { return std; }
    void SetSnapSTD(double v) override
    {
        std = v;
        ++writes;
    }
    QString GetSnapPrefix() override { return prefix; }
    void SetSnapPrefix(const QString &v) override
    {
        prefix = v;
        ++writes;
    }
};

} // namespace

TEST(SnapSettingsFrame, ShowsReadsAndWritesBack)
{
    // Declared before the frame because the frame keeps its address and uses it again when writing
    // back.
    Snappable obj;
    TfrInterpretationSettings frame;
    // Copies the object's values into the controls and remembers the object as the target for
    // ReadControls.
    frame.InitControls(&obj);
    EXPECT_EQ(frame.Dataset(), &obj);
    EXPECT_DOUBLE_EQ(frame.seSnapSTD->value(), 0.5);
    EXPECT_EQ(frame.leSnapPrefix->text(), QStringLiteral("Snap_"));

    frame.seSnapSTD->setValue(2.25);
    frame.leSnapPrefix->setText(QStringLiteral("P"));
    double std = 0;
    QString prefix;
    // Returns the current entries through its two arguments, leaving the storing to ReadControls.
    frame.ReadSettings(std, prefix);
    EXPECT_DOUBLE_EQ(std, 2.25);
    EXPECT_EQ(prefix, QStringLiteral("P"));
    EXPECT_EQ(obj.writes, 0); // reading the entries touches no object

    // Takes the entries from the controls and stores them in the object through its setters.
    frame.ReadControls();
    EXPECT_DOUBLE_EQ(obj.std, 2.25);
    EXPECT_EQ(obj.prefix, QStringLiteral("P"));

    // Without an object nothing is written.
    TfrInterpretationSettings bare;
    bare.seSnapSTD->setValue(9);
    // The frame was given no object through InitControls, so its pointer is null and the call must
    // return without using it.
    bare.ReadControls();
    EXPECT_EQ(bare.Dataset(), nullptr);
}
