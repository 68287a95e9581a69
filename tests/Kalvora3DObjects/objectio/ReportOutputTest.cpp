// Report output: filing as PDF through the file question with the renderer's
// filter, printing to a PDF printer at the printer scale, destinations the
// report system does not allow, and its output setup that chooses among them.
#include "kvReportOutput.h"

#include "TestAnswers.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTemporaryDir>

#include <gdal.h>
#include <gtest/gtest.h>

namespace {

// Fraction of dark pixels in a row of the first page, rasterised by GDAL.
double darkInRow(const QString &pdf, double yCm)
{
    GDALAllRegister();
    GDALDatasetH ds = GDALOpen(pdf.toLocal8Bit().constData(), GA_ReadOnly);
    if (!ds)
        return -1;
    const int w = GDALGetRasterXSize(ds);
    std::vector<unsigned char> row(static_cast<std::size_t>(w));
    const int y = static_cast<int>(yCm / 2.54 * 150);
    const CPLErr read = GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, y, w, 1, row.data(), w, 1, GDT_Byte, 0, 0);
    GDALClose(ds);
    if (read != CE_None)
        return -1;
    int dark = 0;
    for (unsigned char v : row)
        dark += v < 128 ? 1 : 0;
    return double(dark) / w;
}

} // namespace

TEST(ReportOutput, FileAndPrinterDestinations)
{
    QTemporaryDir tmp;
    TfKalvoraReportModule *module = KalvoraReportModule();
    module->RvProject.Reset();
    ASSERT_TRUE(module->SetCurrentPage(QStringLiteral("Logs.Page1")));
    ReportAddHLine(0, 10, 21, 8); // across the whole page, 10 cm from the top
    const std::vector<const TekReportPage *> pages{module->CurrentPage()};

    kvtest::TAnswers answers;
    const QString pdf = tmp.filePath(QStringLiteral("report.pdf"));
    answers.SetFileName(pdf);
    EXPECT_TRUE(ExecuteReport(pages, TekReportDestination::rdFile));
    ASSERT_EQ(answers.FileQuestions.size(), 1);
    EXPECT_EQ(answers.FileQuestions[0].NameFilters, QStringList{QStringLiteral("Adobe Acrobat (PDF) (*.pdf)")});
    EXPECT_GT(darkInRow(pdf, 10), 0.95);

    // Cancelled: nothing written.
    answers.SetFileName(QString());
    const QString other = tmp.filePath(QStringLiteral("none.pdf"));
    EXPECT_FALSE(ExecuteReport(pages, TekReportDestination::rdFile));
    EXPECT_FALSE(QFileInfo::exists(other));

    // Printed at half scale: the line lands at 5 cm and covers half the width.
    module->RvSystem.PrinterScale = 50;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = tmp.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFileName(printed);
    PrintReportPages(printer, pages);
    module->RvSystem.PrinterScale = 100;
    EXPECT_NEAR(darkInRow(printed, 5), 0.5, 0.03);
    EXPECT_LT(darkInRow(printed, 10), 0.01);

    // A destination the report system does not allow is refused.
    module->RvSystem.AllowFile = false;
    answers.SetFileName(pdf);
    EXPECT_FALSE(ExecuteReport(pages, TekReportDestination::rdFile));
    module->RvSystem.AllowFile = true;
    EXPECT_THROW(ExecuteReport({}, TekReportDestination::rdFile), EReportError);
}

// The output setup offers the destinations the report system allows, the
// preview chosen when it is one of them; OK runs the chosen one, Cancel none.
TEST(ReportOutput, TheOutputSetupOffersTheAllowedDestinationsThePreviewFirst)
{
    TekReportSystem &system = KalvoraReportModule()->RvSystem;
    const TekReportSystem kept = system;
    struct Case
    {
        bool Printer, Preview, File;
        TekReportDestination Chosen;
        bool OK; // the OK button can be pressed
    };
    const Case cases[] = {
        {true, true, true, TekReportDestination::rdPreview, true},
        {true, false, true, TekReportDestination::rdPrinter, true},
        {false, false, true, TekReportDestination::rdFile, true},
        {false, false, false, TekReportDestination::rdPreview, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1%2%3").arg(c.Printer).arg(c.Preview).arg(c.File).toStdString());
        system.AllowPrinter = c.Printer;
        system.AllowPreview = c.Preview;
        system.AllowFile = c.File;
        TfReportOutputOptions setup;
        EXPECT_EQ(setup.windowTitle(), QStringLiteral("Output Options"));
        EXPECT_EQ(setup.rbPrinter->isEnabled(), c.Printer);
        EXPECT_EQ(setup.rbPreview->isEnabled(), c.Preview);
        EXPECT_EQ(setup.rbFile->isEnabled(), c.File);
        EXPECT_EQ(setup.Destination(), c.Chosen);
        EXPECT_EQ(setup.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->isEnabled(), c.OK);
    }
    system = kept;

    // The file chosen and OK: the PDF is written; Cancel: nothing is asked or written.
    KalvoraReportModule()->RvProject.Reset();
    ASSERT_TRUE(KalvoraReportModule()->SetCurrentPage(QStringLiteral("Logs.Page1")));
    ReportAddHLine(0, 10, 21, 8);
    const std::vector<const TekReportPage *> pages{KalvoraReportModule()->CurrentPage()};
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("chosen.pdf"));
    kvtest::TAnswers answers;
    answers.SetFileName(pdf);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        QTimer::singleShot(0, qApp, [ok] {
            auto *d = qobject_cast<TfReportOutputOptions *>(QApplication::activeModalWidget());
            if (!d)
                return;
            d->rbFile->click();
            d->findChild<QDialogButtonBox *>()->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        EXPECT_EQ(RunReport(pages), ok);
        EXPECT_EQ(answers.FileQuestions.size(), qsizetype(ok ? 1 : 0));
        EXPECT_EQ(QFileInfo::exists(pdf), ok);
    }
    EXPECT_GT(darkInRow(pdf, 10), 0.95);
}
