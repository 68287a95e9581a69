// Chart dialogs: the image export dialog (controls per extension, overwrite
// question, remembered values), the restricted chart editor and the axis
// settings editor (validation, add/delete, commit through the item's format).
#include "qmAxisSettingsEditor.h"
#include "qmChartEditor.h"
#include "qmCustomChart.h"
#include "qmCustomChartExport.h"
#include "qmMetafile.h"
#include "qmRegistry.h"
#include "qmUtils.h"

#include "TestUtils.h"

#include <kvFormatSettings.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace kvtest;

namespace {

// Holds a small chart with one red series and answers message boxes without showing them: each
// text goes into messages and answer is returned. A test that needs another reply sets answer
// before the action that asks.
class ChartDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handler is global and captures this fixture, so TearDown has to put the previous one
        // back; otherwise a later message would call into a destroyed object.
        FPrevious = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return answer;
        });
        chart.resize(300, 200);
        QCPGraph *g = chart.AddLineSeries(QStringLiteral("Line"), clRed);
        g->setData({0, 1, 2}, {1, 3, 2});
        chart.BottomAxis()->setRange(0, 2);
        chart.LeftAxis()->setRange(0, 4);
    }
    void TearDown() override { SetMessageDlgHandler(FPrevious); }

    QTemporaryDir dir;
    TqmCustomChart chart;
    QStringList messages;
    TModalResult answer = TModalResult::mrOk;
    TMessageDlgHandler FPrevious;
};

} // namespace

TEST_F(ChartDialogsTest, ExportControlsFollowTheExtension)
{
    TfCustomChartExport dlg;
    struct Case
    {
        const char *name;
        bool size, quality, exportOk;
    };
    // The upper-case JPG shows that the case of the extension does not matter. A vector file has
    // no pixel size, so svg can be exported with the size boxes disabled.
    const Case cases[] = {{"a.bmp", true, false, true},   {"a.JPG", true, true, true},   {"a.gif", true, false, true},
                          {"a.png", true, false, true},   {"a.wmf", true, false, true},  {"a.svg", false, false, true},
                          {"a.pcx", false, false, false}, {"noext", false, false, false}};
    for (const Case &c : cases) {
        // One dialog serves all the cases, so controls must also switch off again: the quality box
        // enabled by a.JPG has to be disabled by a.gif.
        dlg.eFileName->setText(QString::fromLatin1(c.name));
        EXPECT_EQ(dlg.seWidth->isEnabled(), c.size) << c.name;
        EXPECT_EQ(dlg.seHeight->isEnabled(), c.size) << c.name;
        EXPECT_EQ(dlg.seQuality->isEnabled(), c.quality) << c.name;
        EXPECT_EQ(dlg.bExport->isEnabled(), c.exportOk) << c.name;
    }
}

TEST_F(ChartDialogsTest, ExportWritesImageAtTheChosenSize)
{
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    {
        TfCustomChartExport dlg;
        dlg.SetChart(&chart);
        // Shown first because the check at the end, that the dialog is no longer visible, would
        // otherwise hold without any export.
        dlg.show();
        // The size boxes start with the chart's own size, 300 x 200 from SetUp. The test then
        // picks other numbers to tell the two apart in the file.
        EXPECT_EQ(dlg.seWidth->value(), 300);
        EXPECT_EQ(dlg.seHeight->value(), 200);
        dlg.eFileName->setText(png);
        dlg.seWidth->setValue(160);
        dlg.seHeight->setValue(90);
        // Calling the handler directly instead of clicking the button lets an exception reach the
        // test.
        dlg.bExportClick();
        EXPECT_FALSE(dlg.isVisible());
    }
    QImage img(png);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(160, 90));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Export complete: ") + png});
}

TEST_F(ChartDialogsTest, ExportOverExistingFileAnsweredNoWritesNothing)
{
    const QString bmp = dir.filePath(QStringLiteral("old.bmp"));
    // The old content is no image at all, so any write to the file would show up in the comparison
    // below.
    ASSERT_TRUE(writeFile(bmp, "keep"));
    answer = TModalResult::mrNo;
    TfCustomChartExport dlg;
    dlg.SetChart(&chart);
    dlg.show();
    dlg.eFileName->setText(bmp);
    dlg.bExportClick();
    EXPECT_EQ(readFile(bmp), QByteArray("keep"));
    // The question is the only message: no completion text follows a refusal. The dialog closes
    // all the same.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Overwrite existing file: ") + bmp});
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(ChartDialogsTest, ExportWriteFailureIsRaisedWithoutCompletionMessage)
{
    // The folder "missing" is never created, so the image cannot be written there.
    const QString png = dir.filePath(QStringLiteral("missing/chart.png"));
    TfCustomChartExport dlg;
    dlg.SetChart(&chart);
    dlg.eFileName->setText(png);
    EXPECT_THROW(dlg.bExportClick(), EChartException);
    EXPECT_TRUE(messages.isEmpty());
    // Through the button the failure is reported to the user instead.
    dlg.bExport->click();
    // The direct call above left the list empty, so this one message comes from the click. Its
    // wording is left open, except that it must not report success.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages[0].startsWith(QStringLiteral("Export complete")));
}

TEST_F(ChartDialogsTest, ExportSvgIsAVectorFile)
{
    const QString svg = dir.filePath(QStringLiteral("chart.svg"));
    TfCustomChartExport dlg;
    dlg.SetChart(&chart);
    dlg.eFileName->setText(svg);
    dlg.bExportClick();
    const QByteArray data = readFile(svg);
    EXPECT_TRUE(data.contains("<svg")) << data.left(200).constData();
    // The check for the svg tag runs everywhere; the full check of the XML syntax is done only
    // where xmllint is installed.
    if (haveProgram(QStringLiteral("xmllint"))) {
        QString out;
        EXPECT_EQ(runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), svg}, &out), 0)
            << out.toStdString();
    }
}

namespace {

// The share of the picture's pixels where the two pictures differ, after
// both were brought to grey and smoothed over blocks of ABlock pixels: lines
// and texts a pixel or two apart, or drawn in another font, differ little.
double ChartPictureDifference(const QImage &AOne, const QImage &ATwo, int ABlock)
{
    // Both pictures are scaled to the block grid of the first one, so they may differ slightly in
    // size. The division drops a partial block: 480 x 320 with blocks of 8 gives 60 x 40. ABlock
    // must not exceed the width or the height, or the grid is empty and the final division is by
    // zero.
    const QSize size(AOne.width() / ABlock, AOne.height() / ABlock);
    const QImage a =
        AOne.convertToFormat(QImage::Format_Grayscale8).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b =
        ATwo.convertToFormat(QImage::Format_Grayscale8).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
    // The sum is divided by its largest possible value, so 0 means equal pictures and 1 means
    // black against white. One block in a hundred turned from white to black gives 0.01.
    return sum / (255.0 * size.width() * size.height());
}

// Pixels of the colour (within a tolerance of each channel).
int ChartPixelsOf(const QImage &AImage, const QColor &AColor)
{
    int n = 0;
    const QImage rgb = AImage.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            // The comparison yields 0 or 1, which is added to the count. Pure red accepts (196,
            // 59, 59) but not (255, 128, 128), so the pale edge pixels of a smoothed line are left
            // out.
            n += std::abs(c.red() - AColor.red()) < 60 && std::abs(c.green() - AColor.green()) < 60
                 && std::abs(c.blue() - AColor.blue()) < 60;
        }
    return n;
}

} // namespace

// A chart exported as a Windows metafile holds the chart's lines and texts as
// records: libwmf's converter reads it back into a picture like the chart's
// PNG export of the same size, and so does the program's own metafile reader.
TEST_F(ChartDialogsTest, ExportWmfIsTheChartAsAnIndependentReaderDrawsIt)
{
    // Without the converter the test fails instead of passing unchecked, unlike the optional
    // xmllint step of the SVG test.
    ASSERT_TRUE(haveProgram(QStringLiteral("wmf2gd"))) << "libwmf's wmf2gd (package libwmf-bin) is needed";
    chart.BottomAxis()->setLabel(QStringLiteral("Distance [m]"));
    chart.LeftAxis()->setLabel(QStringLiteral("Depth"));
    // The axis gets a colour of its own so that its pixels can be counted apart from those of the
    // red series.
    chart.LeftAxis()->setBasePen(QPen(Qt::blue, 2));
    const QSize size(480, 320);
    const QString wmf = dir.filePath(QStringLiteral("chart.wmf"));
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    // Both exports go through the dialog at the same size. The order, wmf before png, is also the
    // order of the two messages expected below; neither file exists yet, so no overwrite question
    // comes between them.
    for (const QString &file : {wmf, png}) {
        TfCustomChartExport dlg;
        dlg.SetChart(&chart);
        dlg.show();
        dlg.eFileName->setText(file);
        ASSERT_TRUE(dlg.bExport->isEnabled());
        dlg.seWidth->setValue(size.width());
        dlg.seHeight->setValue(size.height());
        dlg.bExportClick();
    }
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("Export complete: ") + wmf, QStringLiteral("Export complete: ") + png}));
    const QByteArray data = readFile(wmf);
    // The placeable header takes 22 bytes, so a longer file has something after it.
    ASSERT_GT(data.size(), 22);
    EXPECT_EQ(data.left(4), QByteArray::fromHex("d7cdc69a")) << "the placeable header";
    // The label can be found as plain bytes only if it was written as characters and not drawn as
    // outlines.
    EXPECT_TRUE(data.contains("Distance [m]")) << "the axis label is a text record";

    const QString back = dir.filePath(QStringLiteral("back.png"));
    QString out;
    // The export size is given as the upper limit, so that the converter's picture comes out close
    // to the reference.
    ASSERT_EQ(
        runProgram(QStringLiteral("wmf2gd"),
                   {QStringLiteral("-t"), QStringLiteral("png"), QStringLiteral("--maxwidth=%1").arg(size.width()),
                    QStringLiteral("--maxheight=%1").arg(size.height()), QStringLiteral("--maxsize"),
                    QStringLiteral("-o"), back, wmf},
                   &out),
        0)
        << out.toStdString();
    const QImage reference(png);
    const QImage independent(back);
    ASSERT_EQ(reference.size(), size);
    ASSERT_FALSE(independent.isNull());
    // One pixel of rounding is allowed here; the picture is then scaled to the exact size before
    // pixels are compared and counted.
    EXPECT_LE(std::abs(independent.width() - size.width()), 1);
    EXPECT_LE(std::abs(independent.height() - size.height()), 1);
    const QImage sameSize = independent.scaled(size);
    // On average the grey blocks may differ by less than 3 percent of the full range from black to
    // white.
    EXPECT_LT(ChartPictureDifference(reference, sameSize, 8), 0.03);
    // The red series and the blue axis are there: the reader draws lines
    // without smoothing and rounds thin pens up to two pixels, so up to about
    // twice as many pixels as on screen.
    for (const QColor &colour : {QColor(Qt::red), QColor(Qt::blue)}) {
        const int onScreen = ChartPixelsOf(reference, colour);
        // Enough pixels must be present in the reference, or the ratio tested below would say
        // little.
        ASSERT_GT(onScreen, 100) << colour.name().toStdString();
        const int read = ChartPixelsOf(sameSize, colour);
        // With 400 pixels on screen, 201 to 999 pass: the lower bound catches a line that is
        // missing or mostly gone, the upper one lines drawn far too thick.
        EXPECT_GT(read, onScreen / 2) << colour.name().toStdString();
        EXPECT_LT(read, onScreen * 5 / 2) << colour.name().toStdString();
    }
    // The program's own reader draws it back alike.
    TqmMetafilePicture picture;
    QString error;
    ASSERT_TRUE(picture.LoadFile(wmf, &error)) << error.toStdString();
    EXPECT_EQ(picture.Size(), size);
    EXPECT_LT(ChartPictureDifference(reference, picture.ToImage(), 8), 0.03);
}

TEST_F(ChartDialogsTest, ExportRemembersFileNameAndQualityPerProgram)
{
    const QString name = dir.filePath(QStringLiteral("x.jpg"));
    {
        TfCustomChartExport dlg;
        // The default of 80 shows only while no quality is stored for this program, so the test
        // relies on starting without one.
        EXPECT_EQ(dlg.seQuality->value(), 80);
        dlg.eFileName->setText(name);
        dlg.seQuality->setValue(40);
    }
    // The first dialog has been destroyed by now, and nothing was exported. The values must
    // therefore be saved without an export, or the second dialog could not show them.
    TfCustomChartExport again;
    EXPECT_EQ(again.eFileName->text(), name);
    EXPECT_EQ(again.seQuality->value(), 40);
    // Stored under this program's own key only.
    TqmRegistry reg(QStringLiteral("Software\\Ekor\\Shared"));
    EXPECT_EQ(reg.GetValue(again.SettingsKey(), QStringLiteral("FileName"), QString()), name);
    // A key of another program holds nothing, so the default passed in comes back.
    EXPECT_EQ(reg.GetValue(QStringLiteral("\\OtherProgram\\fCustomChartExport"), QStringLiteral("FileName"),
                           QStringLiteral("none")),
              QStringLiteral("none"));
}

TEST_F(ChartDialogsTest, ChartEditorOffersRestylingOnly)
{
    TfChartEditor editor(nullptr, nullptr);
    editor.SetChart(&chart);
    EXPECT_EQ(editor.PageNames(), (QStringList{"Series", "Axis", "Titles", "Legend", "Panel"}));
    ASSERT_EQ(editor.cbSeries->count(), 1);
    EXPECT_EQ(editor.cbSeries->itemText(0), QStringLiteral("Line"));
    // Each edit reaches the chart at once: the checks follow the setters without any apply step in
    // between.
    editor.seSeriesWidth->setValue(3.0);
    EXPECT_DOUBLE_EQ(chart.graph(0)->pen().widthF(), 3.0);
    editor.cbSeriesVisible->setChecked(false);
    EXPECT_FALSE(chart.graph(0)->visible());
    editor.cbLegendVisible->setChecked(false);
    EXPECT_FALSE(chart.legend->visible());
    editor.eTitle->setText(QStringLiteral("Wells"));
    EXPECT_EQ(chart.Title()->text(), QStringLiteral("Wells"));
    EXPECT_EQ(chart.SeriesCount(), 1);
    // A logarithmic axis over a range below zero is refused and the box unticked.
    editor.cbAxis->setCurrentIndex(0);
    // Entry 0 of the axis box has to stand for the first axis of the axis rectangle, because the
    // refusal below is checked on this object.
    QCPAxis *axis = chart.axisRect()->axes().at(0);
    axis->setRange(-5, 5);
    // The range was changed on the axis itself, not through the editor, so the controls are loaded
    // again before the box is ticked.
    editor.ShowAxis();
    editor.cbAxisLogarithmic->setChecked(true);
    EXPECT_FALSE(editor.cbAxisLogarithmic->isChecked());
    EXPECT_EQ(axis->scaleType(), QCPAxis::stLinear);
}

TEST_F(ChartDialogsTest, ChartEditorKeepsPlacementInTheGivenStore)
{
    TqmRegistry reg(QStringLiteral("Software\\Ekor\\Kalvora3D"));
    {
        // The placement is written by the time the editor is destroyed, which is why it lives in a
        // scope of its own and the store is read after it.
        TfChartEditor editor(nullptr, &reg);
        editor.resize(500, 410);
    }
    EXPECT_EQ(reg.GetValue(QStringLiteral("\\fChartEditor"), QStringLiteral("FormWidth"), 0), 500);
}

// ---------------------------------------------------------------- axis settings

TEST(FormatFloatTest, PictureFormats)
{
    struct Case
    {
        const char *format;
        double value;
        const char *expected;
    };
    // 1500 is 1.5E+3 and rounds up to 2E+3 with no decimals, and 12345 keeps one decimal and a
    // two-digit exponent. An optional digit (#) is dropped when it is a trailing zero, so 2.5
    // stays 2.5 with two of them. A negative value uses the section after the semicolon, which
    // supplies its own sign: -4 becomes (4).
    const Case cases[] = {{"0E+0", 1.0, "1E+0"},
                          {"0E+0", 1.4, "1E+0"},
                          {"0E+0", 1500, "2E+3"},
                          {"0E+0", 0.001, "1E-3"},
                          {"0.00", 3.14159, "3.14"},
                          {"0.##", 2.5, "2.5"},
                          {"#,##0", 1234567, "1,234,567"},
                          {"0", -2.6, "-3"},
                          {"0.0E+00", 12345, "1.2E+04"},
                          {"0;(0)", -4, "(4)"},
                          {"", 0.5, "0.5"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromLatin1(c.format), c.value, QLatin1Char('.')), QLatin1String(c.expected))
            << c.format << " " << c.value;
    // The dot in the format only marks the place of the decimals; the character written there is
    // the one passed in.
    EXPECT_EQ(FormatFloat(QStringLiteral("0.0"), 1.5, QLatin1Char(',')), QStringLiteral("1,5"));
    // The quoted text is never closed, which is an error and not taken as text up to the end.
    EXPECT_THROW(FormatFloat(QStringLiteral("0 \"m"), 1.0, QLatin1Char('.')), EFormatFloatError);
}

using namespace kvtest;

namespace {

// Sets up an editor over two contrasting axes: Resistivity, 1 to 1000, logarithmic, not deletable
// and in the default format, and Depth, 0 to 100, linear, deletable and with one decimal. Messages
// are recorded and confirmed, and applied counts the calls of the apply callback.
class AxisSettingsEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPrevious = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return TModalResult::mrOk;
        });
        list.AddNew(QStringLiteral("Resistivity"), 1, 1000, true, false);
        list.AddNew(QStringLiteral("Depth"), 0, 100, false, true);
        list.GetItem(1)->SetValuesFormat(QStringLiteral("0.0"));
        // The list is handed over before FillList, which shows its names and leaves the first one
        // selected.
        editor.SetAxisSettingsList(&list);
        editor.SetOnApply([this](QObject *) { ++applied; });
        editor.FillList();
    }
    void TearDown() override { SetMessageDlgHandler(FPrevious); }
    // Does what a click by the user does: moves the row, then runs the click handler, which first
    // tries to commit the item being left.
    void select(int row)
    {
        editor.lbAxisNames->setCurrentRow(row);
        editor.lbAxisNamesClick();
    }

    // Pins the decimal separator to a dot, so that texts such as "0.0" do not depend on the
    // machine. As the first member it is in force before the editor is built and is undone after
    // the editor is gone.
    TScopedDecimalSeparator sep{QLatin1Char('.')};
    // Declared before the editor, which holds a pointer to it, so that it is destroyed after the
    // editor.
    TqmAxisSettingsList list;
    TfAxisSettingsEditor editor;
    QStringList messages;
    int applied = 0;
    TMessageDlgHandler FPrevious;
};

} // namespace

TEST_F(AxisSettingsEditorTest, ShowsItemsThroughTheirFormat)
{
    ASSERT_EQ(editor.lbAxisNames->count(), 2);
    EXPECT_EQ(editor.lbAxisNames->currentRow(), 0);
    // The item was given no format of its own, so the default 0E+0 turns 1 and 1000 into 1E+0 and
    // 1E+3.
    EXPECT_EQ(editor.eMinimum->text(), QStringLiteral("1E+0"));
    EXPECT_EQ(editor.eMaximum->text(), QStringLiteral("1E+3"));
    EXPECT_TRUE(editor.cbLogarithmic->isChecked());
    EXPECT_FALSE(editor.bDelete->isEnabled()); // CanDelete false
    select(1);
    EXPECT_EQ(editor.eMinimum->text(), QStringLiteral("0.0"));
    EXPECT_TRUE(editor.bDelete->isEnabled());
}

TEST_F(AxisSettingsEditorTest, ValidationMessagesInOrder)
{
    struct Case
    {
        const char *min, *max, *format;
        bool log;
        const char *message;
    };
    // Every row breaks a single rule and passes the others, so exactly one message is expected. An
    // empty text counts as not numeric, and equal limits are refused as well as reversed ones. The
    // last row is valid but for its logarithmic scale, which cannot start at 0.
    const Case cases[] = {
        {"x", "10", "0", false, "Invalid numeric format"},
        {"1", "", "0", false, "Invalid numeric format"},
        {"1", "10", "0 'm", false, "Invalid numeric format string"},
        {"5", "5", "0", false, "Minimum must be smaller that maximum"},
        {"0", "10", "0", true, "Minimum must be larger than zero on a logarithmic scale"},
    };
    for (const Case &c : cases) {
        messages.clear();
        editor.eMinimum->setText(QLatin1String(c.min));
        editor.eMaximum->setText(QLatin1String(c.max));
        editor.eValuesFormat->setText(QLatin1String(c.format));
        editor.cbLogarithmic->setChecked(c.log);
        // A refused OK leaves the same item in the editor, so the next case can go on from there.
        editor.bOKClick();
        EXPECT_EQ(messages, QStringList{QLatin1String(c.message)}) << c.min << " " << c.max;
    }
    EXPECT_EQ(applied, 0);
    // None of the refused texts has reached the item, which still has the minimum from SetUp.
    EXPECT_DOUBLE_EQ(list.GetItem(0)->Minimum(), 1.0);
}

TEST_F(AxisSettingsEditorTest, InvalidEditsKeepTheCurrentItemWhenSelectionMoves)
{
    editor.eMinimum->setText(QStringLiteral("abc"));
    // Selecting another row commits the current item first. As "abc" is no number, the commit
    // fails, the editor stays with item 0 and the typed text is kept for correction.
    select(1);
    EXPECT_EQ(editor.CurrentSettings(), list.GetItem(0));
    EXPECT_EQ(editor.eMinimum->text(), QStringLiteral("abc"));
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(AxisSettingsEditorTest, CommitStoresValuesRoundedByTheFormat)
{
    editor.eMinimum->setText(QStringLiteral("1.4"));
    select(1); // commits item 0
    EXPECT_DOUBLE_EQ(list.GetItem(0)->Minimum(), 1.4);
    select(0); // shows 1.4 as "1E+0"
    EXPECT_EQ(editor.eMinimum->text(), QStringLiteral("1E+0"));
    // Apply reads the text in the box and not the stored number. The item therefore goes from 1.4
    // to 1.0 although nothing was typed after it was shown again.
    editor.bApplyClick();
    EXPECT_DOUBLE_EQ(list.GetItem(0)->Minimum(), 1.0);
    // Moving between rows stored a value too, but only the Apply button runs the callback.
    EXPECT_EQ(applied, 1);
}

TEST_F(AxisSettingsEditorTest, AddIgnoresCaseDuplicatesAndDeleteRemoves)
{
    // Stands in for the name prompt; returning true means the user confirmed. The name differs
    // from Depth only in case, so nothing is added.
    editor.SetAskName([](QString &name) {
        name = QStringLiteral("depth");
        return true;
    });
    editor.bAddClick();
    EXPECT_EQ(list.Count(), 2);
    editor.SetAskName([](QString &name) {
        name = QStringLiteral("Porosity");
        return true;
    });
    editor.bAddClick();
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(editor.lbAxisNames->currentRow(), 2);
    EXPECT_EQ(editor.CurrentSettings(), list.GetItem(2));
    // The new item shows a maximum of 10, the default of a fresh item, and not the 1000 of the
    // item selected before.
    EXPECT_EQ(editor.eMaximum->text(), QStringLiteral("1E+1"));
    // Removes the current item, which is the one just added.
    editor.bDeleteClick();
    EXPECT_EQ(list.Count(), 2);
    // The undeletable first item stays.
    select(0);
    // The handler is called directly, past the disabled button, so it has to refuse by itself.
    editor.bDeleteClick();
    EXPECT_EQ(list.Count(), 2);
}

TEST_F(AxisSettingsEditorTest, AddWithNonNumericEditsAddsNothing)
{
    editor.eMinimum->setText(QStringLiteral("abc"));
    bool asked = false;
    editor.SetAskName([&](QString &name) {
        asked = true;
        name = QStringLiteral("New");
        return true;
    });
    // Adding first commits the item on display. When that fails, the user is told about the number
    // and is not asked for a name.
    editor.bAddClick();
    EXPECT_FALSE(asked);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Invalid numeric format")});
}

TEST_F(AxisSettingsEditorTest, EmptyListOkClosesWithoutCommit)
{
    // Uses a list and an editor of its own; the fixture's handler still records any message.
    TqmAxisSettingsList empty;
    TfAxisSettingsEditor dlg;
    dlg.SetAxisSettingsList(&empty);
    dlg.FillList();
    EXPECT_FALSE(dlg.bDelete->isEnabled());
    // There is no current item to check or store, so OK accepts at once whatever the boxes hold.
    dlg.bOKClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.isEmpty());
}
