// The ".apo" notes file: written and read back equal, layout of the header,
// other files and damaged counts refused.
#include "ekAnnotationPaintObjs.h"

#include <QBuffer>
#include <QColor>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Save(const TActivePaintObjects &ADoc)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    ADoc.SaveToStream(&b);
    return bytes;
}

void Load(TActivePaintObjects &ADoc, QByteArray ABytes)
{
    QBuffer b(&ABytes);
    b.open(QIODevice::ReadOnly);
    ADoc.LoadFromStream(&b);
}

TEST(ApoFile, EmptySurfaceLayout)
{
    TActivePaintObjects doc;
    doc.SetWidth(400);
    doc.SetHeight(300);
    const QByteArray bytes = Save(doc);
    ASSERT_EQ(bytes.size(), 222);
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("6C22EF1F"));
    EXPECT_EQ(bytes.mid(4, 1 + 29), QByteArray("\x1D") + QByteArray("Active paint objects file v.4"));
    EXPECT_EQ(bytes.mid(35, 4), QByteArray::fromHex("04000000"));
    EXPECT_EQ(bytes.mid(200, 4), QByteArray::fromHex("90010000"));
}

TEST(ApoFile, WrittenAndReadBackEqual)
{
    TActivePaintObjects doc;
    doc.SetWidth(640);
    doc.SetHeight(480);
    doc.SetBackColor(0x00FFEE);
    doc.SetShowGrid(false);
    doc.SetGridValue(25);
    doc.SetShowLines(false);
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    picture.setPixel(3, 2, qRgb(255, 0, 0));
    const tPaintTyp kinds[] = {ptRect, ptLine, ptText, ptImg, ptRoudRect, ptCirc, ptBorder};
    int i = 0;
    for (const tPaintTyp k : kinds) {
        auto o = std::make_unique<tPaintObject>();
        o->SetTyp(k);
        o->SetX(i);
        o->SetY(-i);
        o->SetX2(100 + i);
        o->SetY2(200 + i);
        o->SetTransparent(i % 2 == 0);
        o->SetPenWidth(i + 1);
        o->SetText(QStringLiteral("Grès, Überdeckung € %1").arg(i));
        o->SetFontName(QStringLiteral("Times New Roman"));
        o->SetFontSize(9 + i);
        o->SetFontHeight(-12 - i);
        o->SetFontBold(i == 2);
        o->SetFontStrikeOut(i == 3);
        o->SetRndRect(15);
        o->SetFrameImg(k == ptImg);
        o->SetPenColor(0x123456 + i);
        o->SetBackColor(0x654321);
        o->SetStretchImg(i != 3);
        if (k == ptImg || k == ptRoudRect)
            o->LoadImg(picture);
        doc.Objects().push_back(std::move(o));
        ++i;
    }
    const QByteArray bytes = Save(doc);
    TActivePaintObjects back;
    Load(back, bytes);
    ASSERT_EQ(back.Objects().size(), doc.Objects().size());
    EXPECT_EQ(back.Width(), 640);
    EXPECT_EQ(back.BackColor(), 0x00FFEE);
    EXPECT_FALSE(back.ShowGrid());
    EXPECT_EQ(back.GridValue(), 25);
    EXPECT_FALSE(back.ShowLines());
    for (size_t n = 0; n < doc.Objects().size(); ++n) {
        const tPaintObject &a = *doc.Objects()[n];
        const tPaintObject &b = *back.Objects()[n];
        SCOPED_TRACE(n);
        EXPECT_EQ(b.Typ(), a.Typ());
        EXPECT_EQ(b.X(), a.X());
        EXPECT_EQ(b.Y(), a.Y());
        EXPECT_EQ(b.X2(), a.X2());
        EXPECT_EQ(b.Y2(), a.Y2());
        EXPECT_EQ(b.Transparent(), a.Transparent());
        EXPECT_EQ(b.PenWidth(), a.PenWidth());
        EXPECT_EQ(b.Text(), a.Text());
        EXPECT_EQ(b.FontName(), a.FontName());
        EXPECT_EQ(b.FontSize(), a.FontSize());
        EXPECT_EQ(b.FontHeight(), a.FontHeight());
        EXPECT_EQ(b.FontBold(), a.FontBold());
        EXPECT_EQ(b.FontStrikeOut(), a.FontStrikeOut());
        EXPECT_EQ(b.FrameImg(), a.FrameImg());
        EXPECT_EQ(b.PenColor(), a.PenColor());
        EXPECT_EQ(b.StretchImg(), a.StretchImg());
        EXPECT_EQ(b.PictureBmp(), a.PictureBmp());
    }
    // CP1252 bytes on disk: the euro sign is 0x80.
    EXPECT_TRUE(bytes.contains(QByteArray("Gr\xE8s, \xDC"
                                          "berdeckung \x80 0")));
    const QImage pic = back.Objects()[3]->Picture();
    ASSERT_EQ(pic.size(), QSize(7, 5));
    EXPECT_EQ(pic.pixel(3, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pic.pixel(0, 0) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFFu);
    EXPECT_EQ(Save(back), bytes);

    QTemporaryDir dir;
    const QString written = doc.SaveToFile(dir.filePath(QStringLiteral("notes.txt")));
    EXPECT_TRUE(written.endsWith(QStringLiteral("notes.apo")));
    TActivePaintObjects fromFile;
    fromFile.LoadFromFile(written);
    EXPECT_EQ(Save(fromFile), bytes);
}

TEST(ApoFile, OtherAndDamagedFilesAreRefused)
{
    TActivePaintObjects doc;
    doc.SetWidth(10);
    doc.SetHeight(10);
    auto o = std::make_unique<tPaintObject>();
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    o->LoadImg(picture);
    doc.Objects().push_back(std::move(o));
    const QByteArray good = Save(doc);

    struct Case
    {
        const char *Name;
        QByteArray Bytes;
        const char *Message;
    };
    QByteArray wrongMagic = good;
    wrongMagic[0] = 'X';
    QByteArray hugeCount = good;
    hugeCount.replace(212, 4, QByteArray::fromHex("FFFFFF7F"));
    QByteArray negativeCount = good;
    negativeCount.replace(212, 4, QByteArray::fromHex("FFFFFFFF"));
    // The picture size field follows the object's fixed fields and two strings.
    const qsizetype pictureSize = good.indexOf(QByteArray("BM")) - 4;
    QByteArray hugePicture = good;
    hugePicture.replace(pictureSize, 4, QByteArray::fromHex("FFFFFF7F"));
    const Case cases[] = {
        {"wrong magic", wrongMagic, "Wrong file type!"},    {"huge count", hugeCount, nullptr},
        {"negative count", negativeCount, nullptr},         {"huge picture", hugePicture, nullptr},
        {"truncated", good.left(good.size() - 3), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TActivePaintObjects back;
        back.Objects().push_back(std::make_unique<tPaintObject>());
        try {
            Load(back, c.Bytes);
            ADD_FAILURE() << "no error";
        } catch (const EApoError &e) {
            if (c.Message)
                EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
        }
        EXPECT_TRUE(back.Objects().empty());
    }
    TActivePaintObjects empty;
    Load(empty, QByteArray());
    EXPECT_TRUE(empty.Objects().empty());
}

TEST(ApoFile, VersionThreeHasNoBackColour)
{
    TActivePaintObjects doc;
    doc.SetWidth(400);
    doc.SetHeight(300);
    doc.SetBackColor(0x112233);
    QByteArray bytes = Save(doc);
    bytes[35] = 3;
    bytes.remove(208, 4);
    TActivePaintObjects back;
    Load(back, bytes);
    EXPECT_EQ(back.Height(), 300);
    EXPECT_EQ(back.BackColor(), 0xFFFFFF);
    EXPECT_TRUE(back.Objects().empty());
    EXPECT_TRUE(back.ShowGrid());
}

TEST(PaintObject, HandlesAndNonEmptyBoxes)
{
    tPaintObject rect;
    rect.SetX(50);
    rect.SetY(50);
    rect.SetX2(40);
    rect.SetY2(60);
    rect.KeepNonEmpty();
    EXPECT_EQ(rect.X2(), 60);
    EXPECT_EQ(rect.Y2(), 60);
    const auto h = rect.Handles();
    EXPECT_EQ(h[0], QRect(QPoint(48, 48), QPoint(52, 52)));
    EXPECT_EQ(h[1].center(), QPoint(55, 50));
    EXPECT_EQ(h[3].center(), QPoint(60, 55));
    EXPECT_EQ(h[6].center(), QPoint(50, 60));

    tPaintObject line;
    line.SetTyp(ptLine);
    line.SetX(10);
    line.SetY(10);
    line.SetX2(5);
    line.SetY2(40);
    line.KeepNonEmpty();
    EXPECT_EQ(line.X2(), 5);
    const auto lh = line.Handles();
    EXPECT_EQ(lh[4].center(), QPoint(5, 40));
    EXPECT_TRUE(lh[1].isEmpty());

    tPaintObject text;
    text.SetTyp(ptText);
    for (const QRect &r : text.Handles())
        EXPECT_TRUE(r.isEmpty());
}

} // namespace
