// The world file editor dialog: pixel sizes from typed map units, refusal of
// zero values, saving the world file beside the image.
#include "qmUtils.h"
#include "qmWorldFile.h"
#include "qmWorldFileEditor.h"

#include "TestUtils.h"

#include <kvFormatSettings.h>

#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Drives the editor dialog through its widgets, with a 100 by 50 pixel bitmap in a temporary
// directory made for each test. SetUp installs a message handler that records the text and answers
// OK, so a refusal ends up in the messages list instead of waiting for a user. The tests fill the
// spin boxes, call bSaveClick, and then look at the dialog result, the recorded messages and the
// world file on disk.
class WorldFileEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPrevious = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return TModalResult::mrOk;
        });
        image = dir.filePath(QStringLiteral("scan.bmp"));
        QImage img(100, 50, QImage::Format_RGB32);
        img.fill(Qt::white);
        ASSERT_TRUE(img.save(image));
    }
    // The handler captures this fixture, so it has to be replaced before the fixture is destroyed.
    void TearDown() override { SetMessageDlgHandler(FPrevious); }

    QTemporaryDir dir;
    QString image;
    QStringList messages;
    TMessageDlgHandler FPrevious;
};

} // namespace

TEST_F(WorldFileEditorTest, TypedSizesGivePixelSizesAndSaveWritesTheWorldFile)
{
    TScopedDecimalSeparator dot(QLatin1Char('.'));
    TfWorldFileEditor editor;
    editor.SetGraphicFileName(image);
    editor.show();
    EXPECT_EQ(editor.lFileName->text(), image);
    editor.seWidth->setValue(200);
    // 200 map units over 100 pixels give 2 units per pixel.
    EXPECT_EQ(editor.WorldFile().PixelSizeX(), 2.0);
    EXPECT_EQ(editor.lFilePixelSizeX->text(), QStringLiteral("Pixel Width: 2.000000"));
    editor.seHeight->setValue(100);
    EXPECT_EQ(editor.lFilePixelSizeY->text(), QStringLiteral("Pixel Height: -2.000000"));
    editor.seEasting->setValue(1000);
    editor.seNorthing->setValue(3000);
    // The stored corner is the centre of the top left pixel, half a pixel inside the edges: 1000 +
    // 2 / 2 = 1001 and 3000 - 2 / 2 = 2999.
    EXPECT_EQ(editor.lFileTopLeftX->text(), QStringLiteral("Top Left Easting: 1001.000000"));
    EXPECT_EQ(editor.lFileTopLeftY->text(), QStringLiteral("Top Left Northing: 2999.000000"));
    editor.bSaveClick();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(editor.result(), QDialog::Accepted);

    // Opening again reads the edges back from the world file.
    TqmWorldFile wf(GetWorldFileName(image));
    EXPECT_EQ(wf.GetMinYEdge(50), 2900.0);
    TfWorldFileEditor again;
    again.SetGraphicFileName(image);
    again.show();
    EXPECT_EQ(again.seWidth->value(), 200.0);
    EXPECT_EQ(again.seHeight->value(), 100.0);
    EXPECT_EQ(again.seEasting->value(), 1000.0);
    EXPECT_EQ(again.seNorthing->value(), 3000.0);
}

TEST_F(WorldFileEditorTest, ZeroValuesAreRefusedAndNothingIsWritten)
{
    TfWorldFileEditor editor;
    editor.SetGraphicFileName(image);
    editor.show();
    editor.seWidth->setValue(200);
    editor.seHeight->setValue(100);
    editor.seEasting->setValue(1000);
    editor.seNorthing->setValue(-5); // raised to 0
    EXPECT_EQ(editor.seNorthing->value(), 0.0);
    editor.bSaveClick();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Invalid image northing!")});
    EXPECT_FALSE(QFileInfo::exists(GetWorldFileName(image)));
    EXPECT_NE(editor.result(), QDialog::Accepted);

    messages.clear();
    // The northing is still 0 here, yet just the width is reported, so the width is checked first
    // and saving stops at the first refusal.
    editor.seWidth->setValue(0);
    editor.bSaveClick();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Invalid image width!")});
}

TEST_F(WorldFileEditorTest, ImageWithoutWorldFileTypeIsRefused)
{
    const QString png = dir.filePath(QStringLiteral("map.png"));
    QImage(10, 10, QImage::Format_RGB32).save(png);
    TfWorldFileEditor editor;
    editor.SetGraphicFileName(png);
    editor.show();
    // Nonzero values everywhere rule out the zero checks as the cause of the message. What remains
    // is the .png suffix, for which GetWorldFileName gives an empty name.
    for (QDoubleSpinBox *e : {editor.seWidth, editor.seHeight, editor.seEasting, editor.seNorthing})
        e->setValue(10);
    editor.bSaveClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_NE(editor.result(), QDialog::Accepted);
}
