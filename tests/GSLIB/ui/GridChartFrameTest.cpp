// The simulation wizards' chart frame: the axis fields drive the chart's
// ranges, "Log" makes the value axis logarithmic from 0, and the chart is
// written in the image kind of the chosen filter.
#include "kvSimFrames.h"
#include "qmCustomChart.h"
#include "TestUtils.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Values entered in the spin boxes must reach the chart's axes, and SaveChart must write the image
// format that goes with the filter text. Both tests size the frame by hand, since it is never
// shown, then call Initialize and Update before checking anything. Saved files are judged by their
// leading bytes, not by their names.
TEST(GridChartFrame, AxisFieldsSetTheRanges)
{
    TFrameGridChart frame;
    frame.resize(500, 400);
    frame.Initialize();
    EXPECT_EQ(frame.cGrid->LeftAxis()->label(), "Percent");
    EXPECT_EQ(frame.cGrid->BottomAxis()->label(), "Values");
    frame.Update();
    EXPECT_DOUBLE_EQ(frame.cGrid->BottomAxis()->range().lower, 0);
    EXPECT_DOUBLE_EQ(frame.cGrid->BottomAxis()->range().upper, 1000);
    EXPECT_DOUBLE_EQ(frame.cGrid->LeftAxis()->range().upper, 100);

    frame.seXMin->setValue(5);
    frame.seXMax->setValue(40);
    frame.seYMin->setValue(10);
    frame.seYMax->setValue(60);
    // No Update call comes between the edits and these checks: changing a field is enough to move
    // the axis.
    EXPECT_DOUBLE_EQ(frame.cGrid->BottomAxis()->range().lower, 5);
    EXPECT_DOUBLE_EQ(frame.cGrid->BottomAxis()->range().upper, 40);
    EXPECT_DOUBLE_EQ(frame.cGrid->LeftAxis()->range().lower, 10);
    EXPECT_DOUBLE_EQ(frame.cGrid->LeftAxis()->range().upper, 60);

    frame.cbXLog->setChecked(true);
    EXPECT_EQ(frame.seXMin->value(), 0) << "Log starts the field at 0";
    EXPECT_EQ(frame.cGrid->BottomAxis()->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_DOUBLE_EQ(frame.cGrid->BottomAxis()->range().upper, 40);
    // A logarithmic axis cannot reach 0, so the axis takes a positive lower limit while the field
    // reads 0.
    EXPECT_GT(frame.cGrid->BottomAxis()->range().lower, 0);
    frame.cbXLog->setChecked(false);
    EXPECT_EQ(frame.cGrid->BottomAxis()->scaleType(), QCPAxis::stLinear);
    // The 5 entered earlier does not come back, because checking "Log" overwrote the field with 0;
    // the upper limit of 40 is kept throughout.
    EXPECT_DOUBLE_EQ(frame.cGrid->BottomAxis()->range().lower, 0);
    EXPECT_DOUBLE_EQ(frame.cGrid->BottomAxis()->range().upper, 40);
}

TEST(GridChartFrame, SaveWritesTheKindOfTheFilter)
{
    struct TCase
    {
        const char *Filter;
        const char *File;
        QByteArray Magic;
    };
    const TCase cases[] = {
        {"JPEG File (*.jpg)", "c.jpg", QByteArray("\xFF\xD8\xFF", 3)},
        {"GIF File (*.gif)", "c.gif", QByteArray("GIF8")},
        {"Bitmap (*.bmp)", "c.bmp", QByteArray("BM")},
        {"PCW File (*.pcw)", "c.pcw", QByteArray("\x0A", 1)},
        {"PNG File (*.png)", "c.png", QByteArray("\x89PNG", 4)},
    };
    QTemporaryDir dir;
    TFrameGridChart frame;
    frame.resize(300, 260);
    frame.Initialize();
    frame.Update();
    for (const TCase &c : cases) {
        const QString file = dir.path() + "/" + c.File;
        frame.SaveChart(file, c.Filter);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.Filter;
        // Eight bytes are enough, as the longest expected prefix has four; a shorter or empty file
        // fails the comparison.
        EXPECT_TRUE(f.read(8).startsWith(c.Magic)) << c.Filter;
    }
}
