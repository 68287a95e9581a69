// Report module: the design page, the routines that add components in
// centimetres, looking texts up by name, and the PDF renderer (the file read
// back by GDAL's PDF driver).
#include "kvReportModule.h"

#include <QImage>
#include <QTemporaryDir>

#include <gdal.h>
#include <gtest/gtest.h>

namespace {

// Each test starts from a freshly reset project with Logs.Page1 as the current page. The module
// comes from KalvoraReportModule() and is not owned here; SetUp resets RvProject alone, so a test
// that changes RvSystem or RvRenderPDF has to put the old values back itself.
class ReportModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module = KalvoraReportModule();
        module->RvProject.Reset();
        // The ReportAdd routines put their components on the current page and return null without
        // one. A fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(module->SetCurrentPage(QStringLiteral("Logs.Page1")));
    }
    TfKalvoraReportModule *module = nullptr;
    QTemporaryDir tmp;
};

} // namespace

TEST_F(ReportModule, DesignPageAndSettings)
{
    EXPECT_EQ(module->Caption(), QStringLiteral("Kalvora3D Report Module"));
    TekReportPage *page = module->CurrentPage();
    EXPECT_EQ(page->FullName(), QStringLiteral("Logs.Page1"));
    ASSERT_EQ(page->Components().size(), 3u);
    const struct
    {
        const char *Name, *Text;
        TekPrintJustify Justify;
    } expected[] = {{"txtHeader", "MIP Sondering", TekPrintJustify::pjLeft},
                    {"txtFooter1", "txtFooter", TekPrintJustify::pjCenter},
                    {"txtFooter2", "txtFooter", TekPrintJustify::pjCenter}};
    for (const auto &e : expected) {
        // The cast gives null both for a missing name and for a component that is no text, so one
        // check covers both cases.
        auto *t = dynamic_cast<TekReportText *>(page->Find(QLatin1String(e.Name)));
        ASSERT_NE(t, nullptr) << e.Name;
        EXPECT_EQ(t->Text, QLatin1String(e.Text));
        EXPECT_EQ(t->Font.Name, QStringLiteral("Arial"));
        EXPECT_EQ(t->Justify, e.Justify);
    }
    EXPECT_EQ(module->RvSystem.PreviewTitle, QStringLiteral("Report Preview"));
    EXPECT_EQ(module->RvSystem.FilerStatusFormat, QStringLiteral("Generating page %p"));
    EXPECT_EQ(module->RvRenderPDF.DisplayName, QStringLiteral("Adobe Acrobat (PDF)"));
    EXPECT_EQ(module->RvRenderPDF.FileExtension, QStringLiteral("*.pdf"));
    EXPECT_EQ(module->RvRenderPDF.ImageQuality, 100);
}

TEST_F(ReportModule, RoutinesWorkInCentimetres)
{
    TekReportLine *h = ReportAddHLine(2, 3, 17.4, 0.5);
    ASSERT_NE(h, nullptr);
    // Positions and lengths are stored in inches: 2 cm becomes 2 / 2.54, about 0.787.
    EXPECT_DOUBLE_EQ(h->Left, 2 / 2.54);
    EXPECT_DOUBLE_EQ(h->Top, 3 / 2.54);
    EXPECT_DOUBLE_EQ(h->Width, 17.4 / 2.54);
    EXPECT_DOUBLE_EQ(h->Height, 0);
    // The line width is not converted with the lengths: 0.5 goes in and 0.5 is stored.
    EXPECT_DOUBLE_EQ(h->LineWidth, 0.5);
    // The third argument is the length, which for a vertical line becomes the height: 5.08 cm is 2
    // inches.
    TekReportLine *v = ReportAddVLine(4, 1, 5.08, 2);
    ASSERT_NE(v, nullptr);
    EXPECT_DOUBLE_EQ(v->Width, 0);
    EXPECT_DOUBLE_EQ(v->Height, 2.0);

    TekReportText *plain = ReportAddText(1, 1, 10, false, 9, QStringLiteral("Depth"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->Font.Bold);
    EXPECT_EQ(plain->Justify, TekPrintJustify::pjLeft);
    TekReportText *bold = ReportAddTextJustified(1, 2, 10, true, 12, QStringLiteral("Cone"), TekPrintJustify::pjRight);
    EXPECT_TRUE(bold->Font.Bold);
    EXPECT_FALSE(bold->Font.Italic); // bold is added, the rest of the style stays
    EXPECT_DOUBLE_EQ(bold->Font.Size, 12);
    EXPECT_EQ(bold->Justify, TekPrintJustify::pjRight);

    TekReportMetafile *m = ReportAddMetafile(1, 1, 3, 2, QStringLiteral("logo.png"));
    EXPECT_EQ(m->MatchSide, TekMatchSide::msBoth);
    EXPECT_DOUBLE_EQ(m->Height, 2 / 2.54);
    // Three components come from the page design, and five were added above: two lines, two texts
    // and one metafile.
    EXPECT_EQ(module->CurrentPage()->Components().size(), 3u + 5u);

    // Without a current page nothing is made.
    module->SetCurrentPage(nullptr);
    EXPECT_EQ(ReportAddHLine(1, 1, 1, 1), nullptr);
    EXPECT_EQ(ReportAddText(1, 1, 1, false, 8, QStringLiteral("x")), nullptr);
}

TEST_F(ReportModule, SetReportTextFindsTextsByName)
{
    module->SetReportText(QStringLiteral("txtHeader"), QStringLiteral("CPT 12"));
    auto *header = dynamic_cast<TekReportText *>(module->CurrentPage()->Find(QStringLiteral("txtHeader")));
    EXPECT_EQ(header->Text, QStringLiteral("CPT 12"));
    // The very same object is expected, not an equal copy.
    EXPECT_EQ(module->LastTextFound(), header);

    // An unknown name, or a component that is no text, changes nothing.
    TekReportLine *line = ReportAddHLine(1, 1, 2, 1);
    // The line gets a name so that the lookup does find a component, but one of the wrong type.
    line->Name = QStringLiteral("lnTop");
    module->SetReportText(QStringLiteral("txtNothing"), QStringLiteral("x"));
    module->SetReportText(QStringLiteral("lnTop"), QStringLiteral("x"));
    // A failed lookup does not clear the last hit.
    EXPECT_EQ(module->LastTextFound(), header);
    EXPECT_EQ(header->Text, QStringLiteral("CPT 12"));
    for (const char *footer : {"txtFooter1", "txtFooter2"})
        EXPECT_EQ(dynamic_cast<TekReportText *>(module->CurrentPage()->Find(QLatin1String(footer)))->Text,
                  QStringLiteral("txtFooter"));
}

TEST_F(ReportModule, PdfReadsBackWithTheLinesWhereTheyWereDrawn)
{
    // A thick line 5 cm from the top across the page, and a picture.
    ReportAddHLine(1, 5, 19, 6);
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::black);
    const QString logoFile = tmp.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(logoFile));
    // The picture covers 2 to 6 cm across and 20 to 22 cm down. Its 40 by 20 pixels have the same
    // 2:1 shape as that box.
    ReportAddMetafile(2, 20, 4, 2, logoFile);
    module->SetReportText(QStringLiteral("txtHeader"), QStringLiteral("Sounding 7"));
    const QString pdf = tmp.filePath(QStringLiteral("log.pdf"));
    module->RvRenderPDF.Render(pdf, {module->CurrentPage()}, QStringLiteral("Logs"));

    GDALAllRegister();
    GDALDatasetH ds = GDALOpen(pdf.toLocal8Bit().constData(), GA_ReadOnly);
    ASSERT_NE(ds, nullptr) << "GDAL could not open the PDF";
    // 150 dots per inch by default: an A4 page.
    const int w = GDALGetRasterXSize(ds), h = GDALGetRasterYSize(ds);
    // 210 mm at 150 dots per inch is about 1240 pixels and 297 mm about 1754; two pixels are left
    // for rounding.
    EXPECT_NEAR(w, 210 / 25.4 * 150, 2);
    EXPECT_NEAR(h, 297 / 25.4 * 150, 2);
    // Turns centimetres from the top left corner into a pixel, so 10 cm across and 5 cm down is
    // pixel 590, 295. The 150 must match the resolution GDAL rasterises at. One band is enough
    // because the shapes are black, and v starts at white so that a failed read does not count as
    // dark.
    auto darkAt = [&](double xCm, double yCm) {
        const int x = static_cast<int>(xCm / 2.54 * 150), y = static_cast<int>(yCm / 2.54 * 150);
        unsigned char v = 255;
        GDALRasterBandH band = GDALGetRasterBand(ds, 1);
        EXPECT_EQ(GDALRasterIO(band, GF_Read, x, y, 1, 1, &v, 1, 1, GDT_Byte, 0, 0), CE_None);
        return v < 128;
    };
    EXPECT_TRUE(darkAt(10, 5));    // on the line
    EXPECT_FALSE(darkAt(10, 5.5)); // beside it
    // The line runs from 1 to 20 cm, so 0.5 cm lies in the margin before it.
    EXPECT_FALSE(darkAt(0.5, 5));  // left of its start
    EXPECT_TRUE(darkAt(4, 21));    // inside the picture
    EXPECT_FALSE(darkAt(7, 21));   // right of it
    // darkAt reads through this handle, so closing has to follow the last sample.
    GDALClose(ds);

    // A report without pages is refused with an exception.
    EXPECT_THROW(module->RvRenderPDF.Render(pdf, {}, QString()), EReportError);
}
