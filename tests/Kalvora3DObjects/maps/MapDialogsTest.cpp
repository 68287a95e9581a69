// The map window's dialogs through its commands: the export dialog writes the
// image and world file GDAL reads with the chosen extent and size and refuses
// bad names and sizes with a message; the print dialog prints the map with its
// title and graticule labels to a PDF that poppler renders and reads; the
// graticule settings dialog and the map's property form store what OK and
// Apply take and nothing on Cancel and Close.
#include "MapTestSupport.h"

#include "kvCapabilities.h"
#include "kvKalvoraSettings.h"
#include "kvMapEditorProperties.h"
#include "kvMapExportFileEditor.h"
#include "kvMapGraticulesSettingsForm.h"
#include "qmFontDialog.h"
#include "qmHelp.h"
#include "kvMapWindow.h"
#include "kvObjectEditors.h"
#include "kvCacheManager.h"
#include "kvUserQuestion.h"
#include "qmTatukPrintMapEditor.h"

#include <QGroupBox>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace maptest;

namespace {
// Plays the user's part in the next modal dialog of type T; a dialog of
// another type (or none within five seconds) is rejected so the test goes on.
template <typename T> void MapDialogsWhenModal(std::function<void(T *)> ABody)
{
    // Both the clock and the poll function live on the heap, because this function returns before
    // the first poll runs. The clock starts here, so the five seconds count from this call and not
    // from the moment a dialog opens.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    // The lambda has to hand itself to the next timer, so it needs a handle on its own
    // std::function that is still valid after this call has returned.
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [ABody, timer, poll] {
        // Without a modal dialog this is null; qobject_cast then gives null as well and the
        // polling goes on.
        QWidget *w = QApplication::activeModalWidget();
        if (T *d = qobject_cast<T *>(w)) {
            // The body runs inside the dialog's own event loop. An ASSERT that fails in it leaves
            // just the body, and the reject below then closes the dialog, so the trigger() or
            // click() that opened it can return.
            ABody(d);
            if (d->isVisible())
                d->reject();
            return;
        }
        // With no modal widget at all the failure is still recorded, and polling stops because no
        // new timer is set.
        if (timer->elapsed() > 5000) {
            ADD_FAILURE() << "no modal " << T::staticMetaObject.className();
            if (auto *other = qobject_cast<QDialog *>(w))
                other->reject();
            return;
        }
        // A new single shot is set after each miss, so polls do not overlap while a body runs a
        // nested dialog. Five seconds allow about 250 tries.
        QTimer::singleShot(20, *poll);
    };
    // Nothing is polled until an event loop runs. The call therefore comes before the command that
    // opens the dialog: trigger() blocks in the dialog's loop, and that loop delivers this timer.
    // Called after trigger(), it would come too late.
    QTimer::singleShot(0, *poll);
}

// "Upper Left  (  500000.000, 6200200.000)" of gdalinfo as two numbers.
QPointF MapDialogsCorner(const QString &AInfo, const QString &ACorner)
{
    // The corner's name is put into the pattern as it is, followed by two signed decimals in
    // brackets. The example above gives x = 500000 and y = 6200200.
    const QRegularExpressionMatch m =
        QRegularExpression(ACorner + QStringLiteral(R"(\s*\(\s*(-?[\d.]+),\s*(-?[\d.]+)\))")).match(AInfo);
    EXPECT_TRUE(m.hasMatch()) << AInfo.toStdString();
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

// Gives each test a new map over a scene of 400 x 200 units, with one layer of squares and a
// visible window. Message boxes and file name dialogs are replaced by handlers that record the
// question and reply from members, so a test sets the reply first, clicks, and then reads what was
// recorded.
class MapDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip in SetUp leaves it at once and keeps the test body from running, but gtest still
        // calls TearDown.
        if (!haveGdalTools())
            GTEST_SKIP() << "GDAL command line tools are not installed";
        RegisterMapWindowFactory();
        // The setter hands back the handler in force before, which TearDown puts back. The lambda
        // reads the answer when it is called, so a test can change the reply between two clicks.
        FOld = SetMessageDlgHandler([this](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
            told << AText;
            return answer;
        });
        // The question is recorded as it was asked, before the reply is written into it. An empty
        // fileName plays the user who cancels.
        FOldFiles = SetFileNameUi([this](TFileNameQuestion &AQuestion) {
            fileQuestions << AQuestion;
            AQuestion.FileName = fileName;
            return !fileName.isEmpty();
        });
        // The arguments are XMin, XMax, YMin, YMax. The extent is twice as wide as high, and the
        // image sizes expected in the tests follow from that: 640 x 320, 300 x 150, 200 x 100.
        ProjectSettings()->SceneExtent() = TqmExtent(500000, 500400, 6200000, 6200200);
        map = std::make_unique<TekKvMap>();
        // The cache goes to the temporary folder, so what one test caches is gone with it and does
        // not reach the next.
        map->CacheManager()->SetCacheFolder(dir.path());
        // ETRS89 / UTM zone 32N, in metres; the easting 500000 of the scene's left edge is the
        // zone's central meridian.
        map->SetEPSG(25832);
        map->SetDisplayName(QStringLiteral("Overview"));
        window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // window without checking it.
        ASSERT_NE(window, nullptr);
        map->SetIsNewObject(true);
        map->SetVisible(true);
        window->AddLayerFiles({writeSquaresShapefile(dir.path(), 4)});
        window->resize(800, 600);
        (void)QTest::qWaitForWindowExposed(window);
        // Zooming comes after the window has its size and is on screen, because the part of the
        // map that is visible depends on the shape of the canvas. The events processed next let
        // pending paints finish before a test measures or grabs.
        map->ZoomToSceneExtent();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The map goes first, while the recording handlers are still in place, so a message raised
        // on the way out does not open a real box and block the run.
        map.reset();
        KvObjectEditors().RegisterOf<TekKvMap>(KvMapWindowKey(), nullptr);
        // Both handlers hold a pointer to this fixture and must be replaced before it is
        // destroyed.
        SetMessageDlgHandler(FOld);
        SetFileNameUi(FOldFiles);
        // The project settings are shared by the whole process and outlive the fixture, so the
        // extent is emptied for the tests that follow.
        ProjectSettings()->SceneExtent() = TqmExtent();
    }
    // Looks up an action of the map window by name and expects it to be enabled. A disabled one is
    // reported with its tooltip and still returned, so the output shows the reason next to what
    // fails afterwards.
    QAction *Command(const char *AName)
    {
        QAction *a = window->Action(QString::fromLatin1(AName));
        EXPECT_NE(a, nullptr) << AName;
        EXPECT_TRUE(a && a->isEnabled()) << AName << ": " << (a ? a->toolTip().toStdString() : std::string());
        return a;
    }
    // Declared first and so destroyed last: the folder with the shapefile, cache and exports is
    // removed after the members that may use its files.
    QTemporaryDir dir;
    std::unique_ptr<TekKvMap> map;
    TfKvMapWindow *window = nullptr;
    // Message texts in the order they were shown; the tests check their number as well as their
    // wording.
    QStringList told;
    TModalResult answer = TModalResult::mrOk;
    QString fileName;
    QList<TFileNameQuestion> fileQuestions;
    TMessageDlgHandler FOld;
    TFileNameHandler FOldFiles;
};
} // namespace

TEST_F(MapDialogs, ExportThroughTheMenuWritesTheChosenExtentAndSizeThatGdalReads)
{
    const QString scenePng = dir.filePath(QStringLiteral("scene.png"));
    const QString viewJpg = dir.filePath(QStringLiteral("view.jpg"));
    // A copy taken before the dialog opens, to be compared with the corners of the file written
    // from the window's extent.
    const TkvGisExtent visible = map->GIS()->VisibleExtent();
    bool ran = false;
    // The body may capture locals by reference, because trigger() below does not return until the
    // dialog is closed. The flag proves that the body ran.
    MapDialogsWhenModal<TfKvMapExportFileEditor>([&](TfKvMapExportFileEditor *d) {
        ran = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Export Map To File"));
        // A new map: the scene extent, 1024 pixels, quality 90 (off until a JPEG is chosen).
        EXPECT_TRUE(d->rbSceneExtent->isChecked());
        EXPECT_EQ(d->seBitmapSize->value(), 1024);
        EXPECT_EQ(d->seBitmapQuality->value(), 90);
        EXPECT_FALSE(d->seBitmapQuality->isEnabled());

        fileName = scenePng;
        d->bFileName->click();
        // The next lines read the first element, so the count has to be right; on failure just
        // this body ends, not the test.
        ASSERT_EQ(fileQuestions.size(), 1);
        EXPECT_EQ(fileQuestions[0].Title, QStringLiteral("Export as Bitmap"));
        EXPECT_EQ(fileQuestions[0].DefaultSuffix, QStringLiteral("bmp"));
        EXPECT_TRUE(fileQuestions[0].ConfirmOverwrite);
        EXPECT_EQ(d->eFileName->text(), scenePng);
        d->seBitmapSize->setValue(640);
        d->bExport->click();
        // QList::value() returns an empty string for an index out of range, so with no message
        // told this fails as a comparison instead of reading past the list.
        EXPECT_EQ(told.value(told.size() - 1), QStringLiteral("Export complete: ") + scenePng);

        // The map window's extent into a JPEG, with its quality.
        fileName = viewJpg;
        d->bFileName->click();
        EXPECT_TRUE(d->seBitmapQuality->isEnabled());
        d->rbMapWindow->setChecked(true);
        d->seBitmapSize->setValue(500);
        d->seBitmapQuality->setValue(70);
        d->bExport->click();
        EXPECT_EQ(told.value(told.size() - 1), QStringLiteral("Export complete: ") + viewJpg);
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open for further exports";
        // Ends the dialog's loop, which lets trigger() return and the files be read from outside.
        d->bClose->click();
    });
    Command("aExportFile")->trigger();
    ASSERT_TRUE(ran);

    const QString scene = run(QStringLiteral("gdalinfo"), {scenePng});
    // The chosen size belongs to the longer side: 640 pixels for 400 units make 640 * 200 / 400 =
    // 320 for the other.
    EXPECT_TRUE(scene.contains(QStringLiteral("Size is 640, 320"))) << scene.toStdString();
    const QPointF ul = MapDialogsCorner(scene, QStringLiteral("Upper Left")),
                  lr = MapDialogsCorner(scene, QStringLiteral("Lower Right"));
    // A pixel covers 400 / 640 = 200 / 320 = 0.625 units both ways, a number that text and binary
    // hold exactly, so the corners must come back almost without tolerance.
    EXPECT_NEAR(ul.x(), 500000, 1e-6);
    EXPECT_NEAR(ul.y(), 6200200, 1e-6);
    EXPECT_NEAR(lr.x(), 500400, 1e-6);
    EXPECT_NEAR(lr.y(), 6200000, 1e-6);

    const QString view = run(QStringLiteral("gdalinfo"), {viewJpg});
    const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("Size is (\\d+), (\\d+)")).match(view);
    ASSERT_TRUE(size.hasMatch()) << view.toStdString();
    // The longer side of the window's extent gets the 500 pixels.
    const double longer = std::max(visible.Width(), visible.Height());
    // The expected side is a fraction and the file has whole pixels, so 0.51 accepts rounding to
    // the nearest but not cutting off. With an extent of 800 x 553 the height is 345.625: 346
    // passes, 345 does not.
    EXPECT_NEAR(size.captured(1).toInt(), 500 * visible.Width() / longer, 0.51);
    EXPECT_NEAR(size.captured(2).toInt(), 500 * visible.Height() / longer, 0.51);
    const QPointF vul = MapDialogsCorner(view, QStringLiteral("Upper Left")),
                  vlr = MapDialogsCorner(view, QStringLiteral("Lower Right"));
    // The tolerance is one pixel when the width is the longer side, since rounding the shorter
    // side to whole pixels can move its edges by a part of a pixel.
    EXPECT_NEAR(vul.x(), visible.XMin, visible.Width() / 500);
    EXPECT_NEAR(vul.y(), visible.YMax, visible.Width() / 500);
    EXPECT_NEAR(vlr.x(), visible.XMax, visible.Width() / 500);
    EXPECT_NEAR(vlr.y(), visible.YMin, visible.Width() / 500);

    // The map keeps the last export's settings; the next dialog starts from them.
    EXPECT_EQ(map->ExpFileBitmapSize(), 500);
    // The value 1 stands for the window's extent: the reopened dialog below has rbMapWindow
    // checked from it.
    EXPECT_EQ(map->ExpFileExtentType(), 1);
    EXPECT_EQ(map->ExpFileBitmapQuality(), 70);
    MapDialogsWhenModal<TfKvMapExportFileEditor>([&](TfKvMapExportFileEditor *d) {
        EXPECT_EQ(d->seBitmapSize->value(), 500);
        EXPECT_TRUE(d->rbMapWindow->isChecked());
        d->bClose->click();
    });
    Command("aExportFile")->trigger();
    // "Show Scene Extent" is as it was.
    EXPECT_TRUE(window->Action(QStringLiteral("aExtentVisible"))->isChecked());
}

TEST_F(MapDialogs, ExportRefusesMissingNamesFoldersAndOversizedImagesWithMessages)
{
    const QString existing = dir.filePath(QStringLiteral("old.png"));
    {
        // The inner block closes the file, so its content is on disk before the dialog looks at
        // it.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    bool ran = false;
    MapDialogsWhenModal<TfKvMapExportFileEditor>([&](TfKvMapExportFileEditor *d) {
        ran = true;
        struct TCase
        {
            QString File;
            int Size;
            TModalResult Answer;
            QString Message; // the start of what the user is told; empty: nothing
            bool Exportable; // not exportable: asking to export is refused as well
        };
        const QString missingFolder = dir.filePath(QStringLiteral("no/such/map.png"));
        const QString big = dir.filePath(QStringLiteral("big.tif"));
        // Five ways to be refused. The oversized case gets its 50000 from the 2:1 scene, and the
        // last case is stopped by the answer No rather than by an error. The gif name is the odd
        // one: ValidateFileName accepts it without a message, yet Export stays disabled.
        const TCase cases[] = {
            {QString(), 1024, TModalResult::mrOk, QStringLiteral("Filename for exported bitmap is missing!"), false},
            {dir.filePath(QStringLiteral("map.gif")), 1024, TModalResult::mrOk, QString(), false},
            {missingFolder, 1024, TModalResult::mrOk, QStringLiteral("The folder does not exist: "), true},
            {big, 100000, TModalResult::mrOk, QStringLiteral("The image of 100000 x 50000 pixels is too large"), true},
            {existing, 1024, TModalResult::mrNo, QStringLiteral("Overwrite file: ") + existing, true},
        };
        for (const TCase &c : cases) {
            d->eFileName->setText(c.File);
            d->seBitmapSize->setValue(c.Size);
            EXPECT_EQ(d->bExport->isEnabled(), c.Exportable) << c.File.toStdString();
            // The answer and the empty message list must be in place before the click, because the
            // export asks and reports while click() is running.
            answer = c.Answer;
            told.clear();
            // click() does nothing on a disabled button, so for those cases the check behind it is
            // called directly.
            if (c.Exportable)
                d->bExport->click();
            else
                EXPECT_EQ(d->ValidateFileName(), !c.File.isEmpty()) << c.File.toStdString();
            if (c.Message.isEmpty())
                EXPECT_TRUE(told.isEmpty()) << c.File.toStdString();
            else
                EXPECT_TRUE(told.value(0).startsWith(c.Message))
                    << c.File.toStdString() << ": " << told.join(QLatin1Char('|')).toStdString();
            // A refusal tells one thing; an export that went ahead would add its completion
            // message as a second.
            EXPECT_EQ(told.size(), c.Message.isEmpty() ? 0 : 1) << "nothing reported as complete";
        }
        EXPECT_FALSE(QFile::exists(missingFolder));
        EXPECT_FALSE(QFile::exists(big));
        // The old content shows that No left the file alone; a test for existence would not tell
        // it from a new picture.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("keep"));
        // The file is closed before the export below writes to the same path.
        f.close();
        // Yes replaces it.
        answer = TModalResult::mrYes;
        told.clear();
        d->eFileName->setText(existing);
        d->seBitmapSize->setValue(300);
        d->bExport->click();
        // The whole list is compared, which also fixes the order: the question comes before the
        // writing.
        EXPECT_EQ(told, (QStringList{QStringLiteral("Overwrite file: ") + existing,
                                     QStringLiteral("Export complete: ") + existing}));
        // Loading the file as an image proves that the text was really replaced; 300 * 200 / 400
        // gives the height of 150.
        EXPECT_EQ(QImage(existing).size(), QSize(300, 150));
        // An upper-case JPEG extension takes the quality.
        d->eFileName->setText(dir.filePath(QStringLiteral("MAP.JPG")));
        EXPECT_TRUE(d->seBitmapQuality->isEnabled());
        d->bClose->click();
    });
    Command("aExportFile")->trigger();
    ASSERT_TRUE(ran);
}

TEST_F(MapDialogs, PrintToPdfShowsTheTitleSubtitleAndGraticuleLabels)
{
    // Graticules every 100 m through their settings dialog and the toolbar toggle.
    QAction *show = Command("aGraticulesVisible");
    EXPECT_FALSE(show->isChecked()) << "a new map has graticules off";
    MapDialogsWhenModal<TMapGraticulesSettingsForm>([](TMapGraticulesSettingsForm *f) {
        f->seSpacing->setValue(100);
        f->btnOK->click();
    });
    Command("aGraticulesSettings")->trigger();
    // Spacing and visibility are separate: OK stores the 100 but the lines stay hidden until the
    // toolbar toggle. Between 500000 and 500400 that spacing puts lines at 500100, 500200 and
    // 500300, and one at 6200100 between the lower and upper edge; labels of these are looked for
    // in the PDF.
    EXPECT_DOUBLE_EQ(map->MapGraticules()->GratuculeSettings()->LineSpacing, 100);
    EXPECT_FALSE(map->MapGraticules()->GratuculeSettings()->Visible);
    show->trigger();
    EXPECT_TRUE(map->MapGraticules()->GratuculeSettings()->Visible);

    const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
    bool ran = false;
    MapDialogsWhenModal<TfTatukMapPrintEditor>([&](TfTatukMapPrintEditor *d) {
        ran = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Print Map"));
        // First use: the map's name as title, no subtitle or footer.
        EXPECT_EQ(d->eTitleText->text(), QStringLiteral("Overview"));
        EXPECT_TRUE(d->cbTitleVisible->isChecked());
        EXPECT_FALSE(d->cbSubTitleVisible->isChecked());
        EXPECT_FALSE(d->cbFooterVisible->isChecked());
        // Opening the dialog is enough to hand the title to the viewer; nothing has been clicked
        // yet.
        EXPECT_EQ(map->GIS()->PrintTitle, QStringLiteral("Overview"));
        EXPECT_TRUE(map->GIS()->PrintSubtitle.isEmpty());
        // Unticking the title empties the viewer's title; ticking it brings the text back.
        d->cbTitleVisible->click();
        EXPECT_TRUE(map->GIS()->PrintTitle.isEmpty());
        d->cbTitleVisible->click();
        EXPECT_EQ(map->GIS()->PrintTitle, QStringLiteral("Overview"));
        d->eSubTitleText->setText(QStringLiteral("Survey Kalvstrup"));
        d->cbSubTitleVisible->click();
        EXPECT_EQ(map->GIS()->PrintSubtitle, QStringLiteral("Survey Kalvstrup"));
        // The title's "Font...": the whole font dialog, colour too, at the
        // viewer's title font; OK gives the viewer font and colour at once.
        bool fontAsked = false;
        // A modal dialog over a modal dialog: the outer poll has ended by running this body, so
        // the font dialog needs a poll of its own, set before the click that opens it.
        MapDialogsWhenModal<TqmFontDialog>([&](TqmFontDialog *fd) {
            fontAsked = true;
            EXPECT_EQ(HelpContextOf(fd), HelpContextOf(d)) << "F1 opens the print dialog's help";
            EXPECT_TRUE(fd->seSize->isVisible());
            EXPECT_TRUE(fd->chkUnderline->isVisible());
            EXPECT_TRUE(fd->chkStrikeOut->isVisible());
            EXPECT_TRUE(fd->cbColor->isVisible());
            EXPECT_EQ(fd->cbFontName->currentText(), map->GIS()->PrintTitleFont.family());
            fd->cbFontName->setCurrentText(QStringLiteral("DejaVu Sans"));
            fd->cbFontStyle->setCurrentIndex(fd->cbFontStyle->findText(QStringLiteral("Bold")));
            fd->seSize->setValue(28);
            fd->cbColor->setCurrentIndex(fd->cbColor->findText(QStringLiteral("Red")));
            fd->accept();
        });
        d->bTitleFont->click();
        EXPECT_TRUE(fontAsked);
        EXPECT_EQ(map->GIS()->PrintTitleFont.pointSize(), 28);
        EXPECT_TRUE(map->GIS()->PrintTitleFont.bold());
        EXPECT_EQ(map->GIS()->PrintTitleColor, QColor(Qt::red));
        // The subtitle keeps its black, so the title's colour is stored for the title alone.
        EXPECT_EQ(map->GIS()->PrintSubtitleColor, QColor(Qt::black));
        // "Print Setup...": the printer dialog's PDF printer with the file.
        MapDialogsWhenModal<QPrintDialog>([&](QPrintDialog *p) {
            // These are object names inside Qt's own print dialog, which offers no public access
            // to the two fields. If either is not found, the ASSERT ends the body and the dialog
            // is rejected.
            auto *printers = p->findChild<QComboBox *>(QStringLiteral("printers"));
            auto *file = p->findChild<QLineEdit *>(QStringLiteral("filename"));
            ASSERT_TRUE(printers && file);
            for (int i = 0; i < printers->count(); ++i)
                if (printers->itemText(i).contains(QStringLiteral("PDF")))
                    printers->setCurrentIndex(i);
            file->setText(pdf);
            p->accept();
        });
        d->bPrintSetup->click();
        // Checked on the dialog's printer before printing, so a setup that was not taken over
        // shows here and not as a missing file later.
        EXPECT_EQ(d->Printer()->outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(d->Printer()->outputFileName(), pdf);
        d->bPrint->click();
        d->bClose->click();
    });
    Command("aPrint")->trigger();
    ASSERT_TRUE(ran);
    ASSERT_TRUE(QFile::exists(pdf));

    const QString prefix = dir.filePath(QStringLiteral("page"));
    // At 40 dots per inch the page stays small enough to count pixel by pixel. With -singlefile
    // poppler writes one page and adds no page number, so the name is the prefix plus .png.
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                     QStringLiteral("-singlefile"), pdf, prefix});
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 160 ? 1 : 0;
    EXPECT_GT(dark, 200) << "the map and its lines are on the page";
    int red = 0;
    // Just the top eighth of the page is searched, where the title stands, so red elsewhere on the
    // page does not count. At 28 points and 40 dpi the title is about 28 / 72 * 40 = 15 pixels
    // high.
    for (int y = 0; y < page.height() / 8; ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            // The limits take strong red and leave out pale edges: pure red (255, 0, 0) counts,
            // while red half blended into white, about (255, 128, 128), does not.
            red += qRed(c) > 180 && qGreen(c) < 100 && qBlue(c) < 100 ? 1 : 0;
        }
    EXPECT_GT(red, 20) << "the title is printed in its font's colour";

    // The dash makes pdftotext write to standard output, which run() returns.
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char *expected : {"Overview", "Survey Kalvstrup", "500100", "500300", "6200100"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << " in\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Footer")));

    // Reopened: the boxes and the subtitle come back, the title is the map's name again.
    map->SetDisplayName(QStringLiteral("Overview 2"));
    MapDialogsWhenModal<TfTatukMapPrintEditor>([&](TfTatukMapPrintEditor *d) {
        EXPECT_EQ(d->eTitleText->text(), QStringLiteral("Overview 2"));
        EXPECT_TRUE(d->cbSubTitleVisible->isChecked());
        EXPECT_EQ(d->eSubTitleText->text(), QStringLiteral("Survey Kalvstrup"));
        EXPECT_FALSE(d->cbFooterVisible->isChecked());
        // The title font comes back with its colour.
        bool fontAsked = false;
        MapDialogsWhenModal<TqmFontDialog>([&](TqmFontDialog *fd) {
            fontAsked = true;
            EXPECT_EQ(fd->cbColor->currentText(), QStringLiteral("Red"));
            EXPECT_EQ(fd->seSize->value(), 28);
            // Rejecting must leave the viewer's font and colour alone, which the check of the
            // title colour after the click confirms.
            fd->reject();
        });
        d->bTitleFont->click();
        EXPECT_TRUE(fontAsked);
        EXPECT_EQ(map->GIS()->PrintTitleColor, QColor(Qt::red));
        d->cbSubTitleVisible->click(); // leave the next run as it found it
        d->bClose->click();
    });
    Command("aPrint")->trigger();
}

TEST_F(MapDialogs, GraticuleSettingsDialogStoresOnOkOnlyAndTheViewShowsTheLines)
{
    // A reference to the map's live settings, so the checks after each dialog see what that dialog
    // stored without fetching them again.
    TekKvMapGratuculeSettings &s = *map->MapGraticules()->GratuculeSettings();
    MapDialogsWhenModal<TMapGraticulesSettingsForm>([](TMapGraticulesSettingsForm *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Map Graticules Settings"));
        EXPECT_DOUBLE_EQ(f->seSpacing->value(), 1000);
        EXPECT_TRUE(f->rbOutside->isChecked());
        f->seSpacing->setValue(50);
        f->rbInside->setChecked(true);
        f->chkTop->setChecked(false);
        // Spacing, label position and top labels were all changed above; the checks after the
        // command expect the old values of all three.
        f->btnCancel->click();
    });
    Command("aGraticulesSettings")->trigger();
    EXPECT_DOUBLE_EQ(s.LineSpacing, 1000);
    EXPECT_TRUE(s.HasLabelPositionOutside);
    EXPECT_TRUE(s.HasTopLabels);

    // A font confirmed in the font dialog is taken at once, also when the
    // settings dialog is cancelled afterwards; the dialog has no effects part
    // (underline, strike-out and colour are no label styles).
    bool fontAsked = false;
    // Two levels again: the settings dialog's body sets up the poll for the font dialog, and
    // btnFont's click blocks until that one is closed. Cancel is pressed after that.
    MapDialogsWhenModal<TMapGraticulesSettingsForm>([&fontAsked](TMapGraticulesSettingsForm *f) {
        MapDialogsWhenModal<TqmFontDialog>([&fontAsked](TqmFontDialog *fd) {
            fontAsked = true;
            EXPECT_TRUE(fd->seSize->isVisible());
            EXPECT_EQ(fd->seSize->value(), 8);
            EXPECT_FALSE(fd->gbEffects->isVisible());
            EXPECT_FALSE(fd->chkUnderline->isVisible());
            EXPECT_FALSE(fd->cbColor->isVisible());
            fd->cbFontName->setCurrentText(QStringLiteral("DejaVu Sans"));
            fd->cbFontStyle->setCurrentIndex(fd->cbFontStyle->findText(QStringLiteral("Bold")));
            fd->seSize->setValue(12);
            fd->accept();
        });
        f->btnFont->click();
        f->btnCancel->click();
    });
    Command("aGraticulesSettings")->trigger();
    EXPECT_TRUE(fontAsked);
    EXPECT_EQ(s.FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(s.FontSize, 12);
    EXPECT_TRUE(s.FontStyles.contains(TFontStyle::fsBold));
    EXPECT_FALSE(s.FontStyles.contains(TFontStyle::fsUnderline));
    // The spacing is still the first one, so Cancel kept working for the dialog's own fields
    // although the font was taken.
    EXPECT_DOUBLE_EQ(s.LineSpacing, 1000);

    MapDialogsWhenModal<TMapGraticulesSettingsForm>([](TMapGraticulesSettingsForm *f) {
        f->seSpacing->setValue(0.2); // cropped to the minimum of 1
        f->seSpacing->setValue(10);
        f->seThickness->setValue(2);
        f->rbInside->setChecked(true);
        f->chkTop->setChecked(false);
        f->chkWhiteBox->setChecked(false);
        f->btnOK->click();
    });
    Command("aGraticulesSettings")->trigger();
    EXPECT_DOUBLE_EQ(s.LineSpacing, 10);
    EXPECT_EQ(s.PenWidth, 2);
    EXPECT_FALSE(s.HasLabelPositionOutside);
    EXPECT_FALSE(s.HasTopLabels);
    EXPECT_FALSE(s.HasWhiteBox);

    // The toggle draws the line of easting 500090 (between two squares) at once
    // and takes it away again.
    const QPointF at = map->GIS()->MapToScreen({500090, 6200090});
    const int x = static_cast<int>(std::lround(at.x())), y = static_cast<int>(std::lround(at.y()));
    // Takes a new picture of the canvas at each call and looks one pixel to either side, which
    // covers the rounding of the screen position and where a pen of width 2 falls.
    auto inkAtLine = [&] {
        const QImage shot = window->Canvas()->grab().toImage();
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(shot.pixel(x + dx, y)) < 100)
                return true;
        return false;
    };
    // Without this the later check would prove nothing: the spot has to be light while the lines
    // are hidden.
    EXPECT_FALSE(inkAtLine());
    Command("aGraticulesVisible")->trigger();
    EXPECT_TRUE(inkAtLine());
    Command("aGraticulesVisible")->trigger();
    EXPECT_FALSE(s.Visible);
    EXPECT_FALSE(inkAtLine());
}

TEST_F(MapDialogs, PropertiesFormAppliesNameScalesAndColourAndCloseKeepsTheMap)
{
    // Both options are set before the form opens, because it fills its boxes from the map at that
    // time.
    map->SetCamerasMoveOnClick(true);
    map->SetCamerasAnimate(true);
    // This form is not modal: the command returns while it is open, so the test looks for it among
    // the top-level widgets and works on it directly. The visibility check passes over hidden
    // ones.
    Command("aMapProperties")->trigger();
    TfKvMapEditorProperties *form = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TfKvMapEditorProperties *>(w); f && f->isVisible())
            form = f;
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->leName->text(), QStringLiteral("Overview"));
    EXPECT_TRUE(form->cbCamerasAnimate->isEnabled());

    // Unchecking "Move Current Camera..." disables "Animate" and keeps its state.
    form->cbCamerasMoveOnClick->click();
    EXPECT_FALSE(form->cbCamerasAnimate->isEnabled());
    EXPECT_TRUE(form->cbCamerasAnimate->isChecked());
    // Typed scales are cut to 0.5 .. 3.0 when the field is left.
    struct TCase
    {
        const char *Typed;
        double Taken;
    };
    // The order matters beyond the loop: 1.5 comes last and stays in the field, and it is the
    // scale that Apply is expected to store further down.
    for (const TCase c : {TCase{"5", 3.0}, TCase{"0.1", 0.5}, TCase{"1.5", 1.5}}) {
        form->seCamerasScale->selectAll();
        QTest::keyClicks(form->seCamerasScale, QString::fromLatin1(c.Typed));
        // Takes over the typed text at once, as leaving the field would, without having to move
        // the focus.
        form->seCamerasScale->interpretText();
        EXPECT_DOUBLE_EQ(form->seCamerasScale->value(), c.Taken) << c.Typed;
    }
    form->leName->setText(QStringLiteral("Overview North"));
    form->SetBackColor(QColor(200, 220, 255));
    form->cbShowScale->setChecked(true);
    // Apply stores and keeps the form open, so its fields can be compared with the map and changed
    // again below.
    form->bApply->click();
    EXPECT_EQ(map->DisplayName(), QStringLiteral("Overview North"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Overview North"));
    EXPECT_EQ(form->leName->text(), QStringLiteral("Overview North"));
    EXPECT_DOUBLE_EQ(map->CamerasScale(), 1.5);
    EXPECT_FALSE(map->CamerasMoveOnClick());
    // A disabled box still stores its tick, so the choice is there when moving the camera is
    // switched on again.
    EXPECT_TRUE(map->CamerasAnimate());
    EXPECT_TRUE(map->ShowScale());
    EXPECT_EQ(map->GIS()->Color, QColor(200, 220, 255));
    QCoreApplication::processEvents();
    // The canvas below and right of the squares shows the colour.
    EXPECT_EQ(
        window->Canvas()->grab().toImage().pixelColor(window->Canvas()->width() - 3, window->Canvas()->height() - 3),
        QColor(200, 220, 255));

    // Close after changes leaves the map as it was.
    form->leName->setText(QStringLiteral("Elsewhere"));
    form->seLightSourcesScale->setValue(2.5);
    // The form pointer is not used after this click.
    form->bClose->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(map->DisplayName(), QStringLiteral("Overview North"));
    EXPECT_DOUBLE_EQ(map->LightSourcesScale(), 1.0);
    EXPECT_FALSE(map->EditingProperties());

    // The form goes with its map's window.
    Command("aMapProperties")->trigger();
    EXPECT_TRUE(map->EditingProperties());
    // Closing the window hides the map and ends the editing, but the map object itself lives on
    // until TearDown.
    window->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(map->EditingProperties());
    EXPECT_FALSE(map->Visible());
}

// A file name typed into "Export Map To File" is taken as one chosen with
// "...": the picture is written there.
TEST_F(MapDialogs, ExportTakesATypedFileName)
{
    const QString typed = dir.filePath(QStringLiteral("typed map.png"));
    bool ran = false;
    MapDialogsWhenModal<TfKvMapExportFileEditor>([&](TfKvMapExportFileEditor *d) {
        ran = true;
        EXPECT_FALSE(d->eFileName->isReadOnly());
        // With no name yet Export is off; the typing below must switch it on without the file
        // dialog.
        EXPECT_FALSE(d->bExport->isEnabled());
        EXPECT_FALSE(d->bExport->toolTip().isEmpty()) << "a disabled Export says why";
        d->eFileName->setFocus();
        // Real key events, character by character, unlike the setText() of the other tests. The
        // name has a space in it, which must reach the file unchanged.
        QTest::keyClicks(d->eFileName, typed);
        EXPECT_TRUE(d->bExport->isEnabled());
        d->seBitmapSize->setValue(200);
        told.clear();
        d->bExport->click();
        EXPECT_EQ(told.value(told.size() - 1), QStringLiteral("Export complete: ") + typed);
        d->bClose->click();
    });
    Command("aExportFile")->trigger();
    ASSERT_TRUE(ran);
    EXPECT_TRUE(fileQuestions.isEmpty()) << "no file dialog was needed";
    const QString info = run(QStringLiteral("gdalinfo"), {typed});
    // 200 pixels for the 400 units across give 100 for the 200 units up.
    EXPECT_TRUE(info.contains(QStringLiteral("Size is 200, 100"))) << info.toStdString();
}
