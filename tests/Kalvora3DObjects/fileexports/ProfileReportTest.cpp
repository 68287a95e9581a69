// The profile report's template: the placeholders found in the slide (their
// frames and image parts), the picture sizes from the frames, and a filled
// copy (map frame in the map's shape, image parts replaced by the pictures in
// Base64, the name and legend texts).
#include "TestUtils.h"

#include "kvErrors.h"
#include "kvProfileReport.h"

#include <QBuffer>
#include <QDomDocument>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One picture of the test slide: its placeholder name, relationship id and frame.
struct TReportTestPic
{
    // Name goes into the name attribute of the picture's p:cNvPr, which is what the reader
    // compares with its placeholder names; RelId goes into r:embed. A RelId that is absent from
    // the package's relationship list makes a picture without an image part.
    QString Name;
    QString RelId;
    // The frame's width and height, written as the cx and cy of a:ext. DrawingML counts in units
    // of 1/360000 cm, so 6000000 by 3000000 is about 16.7 by 8.3 cm.
    qint64 Cx, Cy;
};

// A flat package with the slide's relationships and the slide holding the
// pictures, an image part per relationship and the two text shapes.
QString ReportTestPackage(const std::vector<TReportTestPic> &APics, const QStringList &ARelIds)
{
    // The image number is the position in ARelIds, counted from 1, not the number in the id: with
    // {"rId2", "rId3"}, rId2 points to image1.jpeg and rId3 to image2.jpeg.
    QString rels;
    int n = 1;
    for (const QString &id : ARelIds)
        rels +=
            QStringLiteral("<Relationship Id=\"%1\" Type=\"t\" Target=\"../media/image%2.jpeg\"/>").arg(id).arg(n++);
    // Pictures keep the order of APics in the slide, which matters to tests that take the first
    // a:ext. The two-string arg fills the name and the relationship id in one pass, leaving the
    // last two markers for the frame.
    QString pics;
    int shapeId = 2;
    for (const TReportTestPic &p : APics)
        pics +=
            QStringLiteral("<p:pic><p:nvPicPr><p:cNvPr id=\"%1\" name=\"%2\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
                           "<p:blipFill><a:blip r:embed=\"%3\"/></p:blipFill>"
                           "<p:spPr><a:xfrm><a:off x=\"10\" y=\"20\"/><a:ext cx=\"%4\" cy=\"%5\"/></a:xfrm></p:spPr>"
                           "</p:pic>")
                .arg(shapeId++)
                .arg(p.Name, p.RelId)
                .arg(p.Cx)
                .arg(p.Cy);
    // The text shape has more than a filling needs: a second run "x" in the first paragraph and a
    // whole second paragraph. A fill that changed just the first run would leave them behind and
    // fail the text checks.
    const QString text =
        QStringLiteral("<p:sp><p:nvSpPr><p:cNvPr id=\"9\" name=\"%1\"/></p:nvSpPr><p:txBody><a:bodyPr/>"
                       "<a:p><a:r><a:rPr sz=\"1000\"/><a:t>%2</a:t></a:r><a:r><a:t>x</a:t></a:r></a:p>"
                       "<a:p><a:r><a:t>second</a:t></a:r></a:p></p:txBody></p:sp>");
    // Counts from 1 like the relationships above, so that "../media/image1.jpeg", taken from the
    // slide's folder, names the part /ppt/media/image1.jpeg. The parts share one short content, by
    // which a part left untouched can be recognised.
    QString media;
    for (int i = 1; i <= ARelIds.size(); ++i)
        media += QStringLiteral("<pkg:part pkg:name=\"/ppt/media/image%1.jpeg\" pkg:contentType=\"image/jpeg\">"
                                "<pkg:binaryData>T0xE</pkg:binaryData></pkg:part>")
                     .arg(i);
    // Strings passed to one arg call are inserted in a single pass, so a percent sign inside the
    // built fragments is not taken for another marker.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><pkg:package xmlns:pkg=\"urn:pkg\">"
                          "<pkg:part pkg:name=\"/ppt/slides/_rels/slide1.xml.rels\"><pkg:xmlData>"
                          "<Relationships xmlns=\"urn:rel\">%1</Relationships></pkg:xmlData></pkg:part>"
                          "<pkg:part pkg:name=\"/ppt/slides/slide1.xml\"><pkg:xmlData>"
                          "<p:sld xmlns:p=\"urn:p\" xmlns:a=\"urn:a\" xmlns:r=\"urn:r\"><p:cSld><p:spTree>"
                          "<p:nvGrpSpPr/>%2%3%4</p:spTree></p:cSld></p:sld></pkg:xmlData></pkg:part>%5</pkg:package>")
        .arg(rels, pics, text.arg(QStringLiteral("EkorTemplateTitleID"), QStringLiteral("Title")),
             text.arg(QStringLiteral("EkorTemplateLegendTextID"), QStringLiteral("Legend")), media);
}

// Parses without namespace processing, so tags and attributes keep their prefixes; the lookups by
// "pkg:name" or "p:sp" depend on that. The check is not fatal: after a parse error the test is
// marked as failed but still runs on with the document it got.
QDomDocument ReportTestDocument(const QString &AXml)
{
    QDomDocument d;
    EXPECT_TRUE(bool(d.setContent(AXml)));
    return d;
}

// Looks at the direct children of the package element, where the parts lie. An unknown name gives
// a null element, whose text and attributes are empty, so a caller's comparison fails instead of
// crashing.
QDomElement ReportTestPart(const QDomDocument &ADoc, const QString &AName)
{
    for (QDomElement p = ADoc.documentElement().firstChildElement(); !p.isNull(); p = p.nextSiblingElement())
        if (p.attribute(QStringLiteral("pkg:name")) == AName)
            return p;
    return {};
}

// Returns one string per paragraph, with the runs of a paragraph joined. The unfilled title shape
// gives {"Titlex", "second"}; a shape that is not found gives an empty list.
QStringList ReportTestShapeTexts(const QDomDocument &ADoc, const QString &AShape)
{
    const QDomElement slide = ReportTestPart(ADoc, QStringLiteral("/ppt/slides/slide1.xml"));
    const QDomNodeList shapes = slide.elementsByTagName(QStringLiteral("p:sp"));
    for (int i = 0; i < shapes.size(); ++i) {
        const QDomElement s = shapes.at(i).toElement();
        // The first p:cNvPr inside the shape carries its name. The comparison minds the letter
        // case, unlike the search for picture placeholders.
        if (s.elementsByTagName(QStringLiteral("p:cNvPr")).at(0).toElement().attribute(QStringLiteral("name"))
            != AShape)
            continue;
        QStringList r;
        const QDomNodeList paras = s.elementsByTagName(QStringLiteral("a:p"));
        for (int j = 0; j < paras.size(); ++j)
            r << paras.at(j).toElement().text();
        return r;
    }
    return {};
}

} // namespace

// Which placeholders the reader finds, with their frames and image parts.
TEST(ProfileReportTemplate, FindsTheNamedPicturesWithTheirFramesAndImageParts)
{
    // Map, Profile and Legend say which placeholders must be found; the reader's return value must
    // be true as soon as one of them is.
    struct TCase
    {
        const char *Title;
        std::vector<TReportTestPic> Pics;
        QStringList Rels;
        bool Map, Profile, Legend;
    };
    // The first case has to stay first and keep its three pictures, because the frame and image
    // checks after the loop use cases[0] again.
    const TCase cases[] = {
        {"all three",
         {{"EkorTemplateMapID", "rId2", 6000000, 3000000},
          {"EkorTemplateCrossSectionID", "rId3", 4000000, 2000000},
          {"EkorTemplateLegendID", "rId4", 1000000, 3000000}},
         {"rId2", "rId3", "rId4"},
         true,
         true,
         true},
        {"only the legend", {{"EkorTemplateLegendID", "rId2", 1000000, 3000000}}, {"rId2"}, false, false, true},
        {"another letter case", {{"ekortemplatemapid", "rId2", 100, 50}}, {"rId2"}, true, false, false},
        {"no placeholder", {{"Picture 1", "rId2", 100, 50}}, {"rId2"}, false, false, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Title);
        // A fresh result for each case, so a placeholder found in the case before cannot pass for
        // one found now.
        TReportTemplateInfo info;
        EXPECT_EQ(ReadReportTemplate(ReportTestDocument(ReportTestPackage(c.Pics, c.Rels)), info),
                  c.Map || c.Profile || c.Legend);
        EXPECT_EQ(info.Map.Found, c.Map);
        EXPECT_EQ(info.Profile.Found, c.Profile);
        EXPECT_EQ(info.Legend.Found, c.Legend);
    }
    TReportTemplateInfo info;
    ReadReportTemplate(ReportTestDocument(ReportTestPackage(cases[0].Pics, cases[0].Rels)), info);
    EXPECT_EQ(info.Map.Cx, 6000000);
    EXPECT_EQ(info.Map.Cy, 3000000);
    // The relationship says "../media/image1.jpeg"; the reader drops the leading dots, which
    // leaves the tail of the part name /ppt/media/image1.jpeg.
    EXPECT_EQ(info.Map.Target, QStringLiteral("/media/image1.jpeg"));
    EXPECT_EQ(info.Profile.Target, QStringLiteral("/media/image2.jpeg"));
    EXPECT_EQ(info.Legend.Cx, 1000000);
    EXPECT_EQ(info.Legend.Target, QStringLiteral("/media/image3.jpeg"));
    // A picture whose relationship is missing keeps the template's picture.
    ReadReportTemplate(ReportTestDocument(ReportTestPackage({{"EkorTemplateMapID", "rId9", 10, 10}}, {"rId2"})), info);
    // The result still held the map's image from the read before, so an empty Target also shows
    // that a new read clears what the last one found.
    EXPECT_TRUE(info.Map.Found);
    EXPECT_TRUE(info.Map.Target.isEmpty());
}

// Uses the overload that takes a file name, on the template in the Templates folder under the
// test's binary folder. Renaming a placeholder in that file, or dropping its image relationship,
// fails here.
TEST(ProfileReportTemplate, TheInstalledTemplateHasAllThreePictures)
{
    TReportTemplateInfo info;
    ASSERT_TRUE(ReadReportTemplate(kvtest::binDir() + QStringLiteral("/Templates/Ekor_ReportTemplate.xml"), info));
    EXPECT_TRUE(info.Map.Found && info.Profile.Found && info.Legend.Found);
    EXPECT_FALSE(info.Map.Target.isEmpty() || info.Profile.Target.isEmpty() || info.Legend.Target.isEmpty());
}

// An absent file and a file with cut-off XML must end the same way: an EKvError whose message
// contains the file's name.
TEST(ProfileReportTemplate, AMissingOrBrokenTemplateIsAnErrorNamingTheFile)
{
    QTemporaryDir dir;
    TReportTemplateInfo info;
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    ASSERT_TRUE(kvtest::writeFile(broken, "<pkg:package><pkg:part"));
    for (const QString &file : {dir.filePath(QStringLiteral("none.xml")), broken}) {
        try {
            ReadReportTemplate(file, info);
            // Reached when the read returns normally; without it a silent success would pass the
            // test.
            ADD_FAILURE() << "no error for " << file.toStdString();
        } catch (const kv::EKvError &e) {
            EXPECT_TRUE(e.Message().contains(QFileInfo(file).fileName())) << e.Message().toStdString();
        }
    }
}

// The picture sizes: the longer side takes the quality setting; the legend's
// longer side is the profile picture's height.
TEST(ProfileReportTemplate, PictureSizesFollowTheFramesShapes)
{
    // The braces give found, width, height and image target in this order. The target plays no
    // part in the sizes, so it stays empty.
    TReportTemplateInfo info;
    info.Map = {true, 6000000, 3000000, {}};
    info.Profile = {true, 4000000, 2000000, {}};
    info.Legend = {true, 1000000, 3000000, {}};
    // 2048 is the map's longer side and 1024 the profile's. The map frame is 2:1, giving 2048 by
    // 1024; the profile frame is 2:1 as well, giving 1024 by 512.
    TReportImageSizes s = CalcReportImageSizes(info, 2048, 1024);
    EXPECT_EQ(s.Map, QSize(2048, 1024));
    EXPECT_EQ(s.Profile, QSize(1024, 512));
    // The legend frame is 1:3 and its height is the profile picture's 512, so its width is 512 / 3
    // = 170.67, rounded to 171.
    EXPECT_EQ(s.Legend, QSize(171, 512));
    // Without the profile picture the legend takes the map's quality.
    info.Profile.Found = false;
    s = CalcReportImageSizes(info, 2048, 1024);
    // Now the height is the map's 2048 and the width 2048 / 3 = 682.67, rounded to 683.
    EXPECT_EQ(s.Legend, QSize(683, 2048));
    // A placeholder that was not found gets an invalid size, which a caller can tell from a real
    // one with isValid.
    EXPECT_FALSE(s.Profile.isValid());
    // A square frame.
    info.Map = {true, 3000000, 3000000, {}};
    EXPECT_EQ(CalcReportImageSizes(info, 1500, 1024).Map, QSize(1500, 1500));
}

// 120 bytes become 160 Base64 characters, hence lines of 76, 76 and 8.
TEST(ProfileReportTemplate, Base64BreaksLinesAfter76Characters)
{
    const QByteArray data(120, 'x');
    const QString text = ReportBase64(data);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_EQ(lines[1].size(), 76);
    EXPECT_EQ(QByteArray::fromBase64(lines.join(QString()).toLatin1()), data);
    // 57 bytes make exactly 76 characters, the limit case: one full line must not get a break
    // after it.
    EXPECT_FALSE(ReportBase64(QByteArray(57, 'y')).contains(QLatin1Char('\r')));
}

TEST(ProfileReportTemplate, FindXMLNodeByNameIgnoresCaseAndSearchesDepthFirst)
{
    const QDomDocument d =
        ReportTestDocument(QStringLiteral("<r><a:X id=\"1\"><b><A:x id=\"2\"/></b></a:X><a:x id=\"3\"/></r>"));
    // The outer a:X, id 1, comes before the A:x nested in it and before its sibling, id 3,
    // although the case differs between them.
    EXPECT_EQ(FindXMLNodeByName(d.documentElement(), QStringLiteral("A:X")).attribute(QStringLiteral("id")), "1");
    // The search starts from b here and must stay below it: the nested element, id 2, is found and
    // not the earlier id 1.
    EXPECT_EQ(FindXMLNodeByName(d.documentElement().firstChildElement().firstChildElement(), QStringLiteral("a:x"))
                  .attribute(QStringLiteral("id")),
              "2");
    EXPECT_TRUE(FindXMLNodeByName(d.documentElement(), QStringLiteral("none")).isNull());
}

// A filled copy: the map frame keeps its height in the map's shape, each
// image part holds its picture, the texts are the profile's.
TEST(ProfileReportTemplate, AFilledCopyHoldsTheProfilesPicturesAndTexts)
{
    QTemporaryDir dir;
    const std::vector<TReportTestPic> pics{{"EkorTemplateMapID", "rId2", 6000000, 3000000},
                                           {"EkorTemplateCrossSectionID", "rId3", 4000000, 2000000},
                                           {"EkorTemplateLegendID", "rId4", 1000000, 3000000}};
    const QString xml = ReportTestPackage(pics, {"rId2", "rId3", "rId4"});
    TReportTemplateInfo info;
    ASSERT_TRUE(ReadReportTemplate(ReportTestDocument(xml), info));
    TReportFill fill;
    fill.MapFile = dir.filePath(QStringLiteral("m.jpg"));
    fill.ProfileFile = dir.filePath(QStringLiteral("p.jpg"));
    fill.LegendFile = dir.filePath(QStringLiteral("l.jpg"));
    // These bytes are not JPEG data, so the test holds only while filling copies the files'
    // contents as they are, without decoding them as images.
    const QByteArray mapBytes("map picture"), profileBytes("profile picture"), legendBytes("legend picture");
    ASSERT_TRUE(kvtest::writeFile(fill.MapFile, mapBytes));
    ASSERT_TRUE(kvtest::writeFile(fill.ProfileFile, profileBytes));
    ASSERT_TRUE(kvtest::writeFile(fill.LegendFile, legendBytes));
    fill.Title = QStringLiteral("North");
    // Three lines for a shape with two paragraphs, and one title line for another with two: the
    // fill has to add paragraphs in one and remove them in the other.
    fill.LegendLines = {QStringLiteral("Resistivity"), QStringLiteral("10"), QStringLiteral("20")};

    struct TShape
    {
        QSize MapImage;
        qint64 Cx, Cy;
    };
    // The frame's height stays 3000000 and the width follows the image: 3000000 * 2048 / 1024 =
    // 6000000, and 3000000 * 1024 / 1024 = 3000000.
    for (const TShape &shape : {TShape{{2048, 1024}, 6000000, 3000000}, TShape{{1024, 1024}, 3000000, 3000000}}) {
        // Parsed anew each round because filling changes the document in place, and a copied
        // QDomDocument would share its nodes with the source.
        QDomDocument copy = ReportTestDocument(xml);
        fill.MapImageSize = shape.MapImage;
        FillReportCopy(copy, info, fill);
        // The map is the first picture in the slide, so the first a:ext is its frame.
        const QDomElement ext = ReportTestPart(copy, QStringLiteral("/ppt/slides/slide1.xml"))
                                    .elementsByTagName(QStringLiteral("a:ext"))
                                    .at(0)
                                    .toElement();
        EXPECT_EQ(ext.attribute(QStringLiteral("cx")).toLongLong(), shape.Cx);
        EXPECT_EQ(ext.attribute(QStringLiteral("cy")).toLongLong(), shape.Cy);
        for (const auto &[part, bytes] : {std::pair<QString, QByteArray>{"/ppt/media/image1.jpeg", mapBytes},
                                          {"/ppt/media/image2.jpeg", profileBytes},
                                          {"/ppt/media/image3.jpeg", legendBytes}})
            EXPECT_EQ(
                QByteArray::fromBase64(ReportTestPart(copy, part).text().remove(QStringLiteral("\r\n")).toLatin1()),
                bytes)
                << part.toStdString();
        // One paragraph is left, holding just the title: the extra run and the second paragraph of
        // the template are gone.
        EXPECT_EQ(ReportTestShapeTexts(copy, QStringLiteral("EkorTemplateTitleID")), QStringList{"North"});
        EXPECT_EQ(ReportTestShapeTexts(copy, QStringLiteral("EkorTemplateLegendTextID")), fill.LegendLines);
    }

    // Only the legend given: the other pictures stay as in the template.
    TReportFill legendOnly;
    // The map and profile files stay unset, which means keep the template's picture, not an error.
    legendOnly.LegendFile = fill.LegendFile;
    QDomDocument copy = ReportTestDocument(xml);
    FillReportCopy(copy, info, legendOnly);
    EXPECT_EQ(ReportTestPart(copy, QStringLiteral("/ppt/media/image1.jpeg")).text(), QStringLiteral("T0xE"));
    EXPECT_EQ(QByteArray::fromBase64(ReportTestPart(copy, QStringLiteral("/ppt/media/image3.jpeg")).text().toLatin1()),
              legendBytes);

    // A picture file that is missing is an error naming it.
    TReportFill missing = fill;
    // Copied from the complete fill, so the map is the one file that cannot be read. A name that
    // is given but missing is an error, unlike a name left unset.
    missing.MapFile = dir.filePath(QStringLiteral("North_Map.jpg"));
    QDomDocument other = ReportTestDocument(xml);
    try {
        FillReportCopy(other, info, missing);
        ADD_FAILURE() << "no error for the missing map picture";
    } catch (const kv::EKvError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("North_Map.jpg"))) << e.Message().toStdString();
    }
}

// Saving does not create missing folders; it throws and leaves nothing at the target path.
TEST(ProfileReportTemplate, SavingIntoAMissingFolderFailsWithoutAFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("no/such/P1.xml"));
    EXPECT_THROW(SaveReportDocument(ReportTestDocument(QStringLiteral("<a/>")), file), kv::EKvError);
    EXPECT_FALSE(QFileInfo::exists(file));
    const QString good = dir.filePath(QStringLiteral("P1.xml"));
    SaveReportDocument(ReportTestDocument(QStringLiteral("<a><b>t</b></a>")), good);
    // Trimming allows white space around the document, but breaks or indents added between the
    // elements would fail the comparison.
    EXPECT_EQ(kvtest::readFile(good).trimmed(), QByteArray("<a><b>t</b></a>"));
}
