// The ".apo" notes file: written and read back equal, layout of the header,
// other files and damaged counts refused.
#include "ekAnnotationPaintObjs.h"

#include <QBuffer>
#include <QColor>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

namespace {

QByteArray Save(const TActivePaintObjects &ADoc)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    ADoc.SaveToStream(&b);
    return bytes;
}

// Takes the bytes by value because QBuffer needs an array it may modify. Errors of the reader pass
// through to the caller.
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
    // Other tests patch this header at fixed offsets (version at 35, background colour at 208,
    // object count at 212), so a change of layout must be carried over to them.
    ASSERT_EQ(bytes.size(), 222);
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("6C22EF1F"));
    // A length byte and then the text: 0x1D is 29, the number of characters. The literal is split
    // because the "Ac" of "Active" would otherwise be read as further hex digits of the escape.
    EXPECT_EQ(bytes.mid(4, 1 + 29), QByteArray("\x1D") + QByteArray("Active paint objects file v.4"));
    EXPECT_EQ(bytes.mid(35, 4), QByteArray::fromHex("04000000"));
    // The width, lowest byte first: 90 01 00 00 is 0x190, or 400.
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
    // One red pixel off the centre line of a green picture, so that mirrored rows or swapped
    // colour channels would show.
    picture.setPixel(3, 2, qRgb(255, 0, 0));
    // The order matters below: ptImg stands at index 3, where the picture is looked at again.
    const tPaintTyp kinds[] = {ptRect, ptLine, ptText, ptImg, ptRoudRect, ptCirc, ptBorder};
    int i = 0;
    for (const tPaintTyp k : kinds) {
        auto o = std::make_unique<tPaintObject>();
        o->SetTyp(k);
        o->SetX(i);
        // Negative from the second object on, so the sign has to survive the file as well.
        o->SetY(-i);
        o->SetX2(100 + i);
        o->SetY2(200 + i);
        o->SetTransparent(i % 2 == 0);
        o->SetPenWidth(i + 1);
        // Holds characters outside ASCII, and the number at the end differs per object, so mixed
        // up texts would be noticed.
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
        // Two kinds carry a picture and the other five none, so both forms of the picture field
        // are written and read.
        if (k == ptImg || k == ptRoudRect)
            o->LoadImg(picture);
        doc.Objects().push_back(std::move(o));
        ++i;
    }
    const QByteArray bytes = Save(doc);
    TActivePaintObjects back;
    Load(back, bytes);
    // Must stop the test on a mismatch, since the loop below indexes both lists with the same
    // number.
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
    // The mask drops the alpha byte, which says nothing about the stored colour.
    EXPECT_EQ(pic.pixel(3, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pic.pixel(0, 0) & 0xFFFFFF, qRgb(10, 200, 30) & 0xFFFFFFu);
    // Saving the copy again must give the same bytes. This also covers written values that are not
    // compared one by one above, such as the height or the background colour of an object.
    EXPECT_EQ(Save(back), bytes);

    QTemporaryDir dir;
    // The extension is replaced, "notes.txt" becoming "notes.apo", so the file must be loaded by
    // the returned name and not by the one passed in.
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
    // The picture gives the file a picture size field, which one of the cases below damages.
    o->LoadImg(picture);
    doc.Objects().push_back(std::move(o));
    const QByteArray good = Save(doc);

    struct Case
    {
        const char *Name;
        QByteArray Bytes;
        // Null where only the type of the exception matters and not its text.
        const char *Message;
    };
    QByteArray wrongMagic = good;
    wrongMagic[0] = 'X';
    QByteArray hugeCount = good;
    // The object count, lowest byte first: FF FF FF 7F is 2147483647, the largest signed value,
    // and the FF FF FF FF below is -1.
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
        // An object from before the load: a refused file must leave neither this one nor any half
        // read ones behind.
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
    // Input of no bytes at all is not an error, unlike a truncated file; it gives an empty
    // document.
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
    // Turns the saved file into a version 3 one by changing the number and cutting out the four
    // colour bytes. The header text still ends in "v.4", so the reader has to go by the number.
    bytes[35] = 3;
    bytes.remove(208, 4);
    TActivePaintObjects back;
    Load(back, bytes);
    EXPECT_EQ(back.Height(), 300);
    // White is the default, and the 0x112233 set above must not come through. The object count and
    // the grid flag checked next would be misread if the reader still expected the colour bytes.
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
    // X2 was 40, left of X at 50, and becomes 50 + 10. Y2 at 60 already lies beyond Y and stays.
    EXPECT_EQ(rect.X2(), 60);
    EXPECT_EQ(rect.Y2(), 60);
    const auto h = rect.Handles();
    // A handle reaches two pixels to each side of its point, so 50 gives 48 to 52, both included.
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
    // A line may run backwards: its end stays at 5 although it starts at 10, since moving it would
    // change the direction.
    EXPECT_EQ(line.X2(), 5);
    const auto lh = line.Handles();
    // The end of a line uses the same index as the bottom right corner of a box; the handles at
    // the middles of the sides stay empty.
    EXPECT_EQ(lh[4].center(), QPoint(5, 40));
    EXPECT_TRUE(lh[1].isEmpty());

    tPaintObject text;
    text.SetTyp(ptText);
    // A text has no grab handles at all.
    for (const QRect &r : text.Handles())
        EXPECT_TRUE(r.isEmpty());
}

// Corners far beyond any picture (as a damaged or hostile file gives them)
// are clamped when read: the grab handles (midpoints of the box, squares
// around the corners) and the non-empty box (a corner + 10) are computed
// without leaving the integers, for every kind of object.
TEST(ApoFile, CornersBeyondAnyPictureAreClampedWhenRead)
{
    constexpr int big = std::numeric_limits<int>::max(), small = std::numeric_limits<int>::min();
    constexpr int m = tPaintObject::MaxCorner;
    struct TCase
    {
        const char *What;
        int X, Y, X2, Y2;
        // The corners expected after reading. Inverted corners are limited one by one and not
        // swapped.
        int WantX, WantY, WantX2, WantY2;
    } cases[] = {
        {"both corners at the largest integer", big, big, big, big, m, m, m, m},
        {"from the smallest to the largest integer", small, small, big, big, -m, -m, m, m},
        {"inverted at the ends", big, big, small, small, m, m, -m, -m},
        {"one far corner", 10, 20, big, 40, 10, 20, m, 40},
        {"corners of the picture", 0, 0, 640, 480, 0, 0, 640, 480},
        {"a little outside the picture", -50, -20, 700, 500, -50, -20, 700, 500},
    };
    const tPaintTyp kinds[] = {ptLine, ptRect, ptCirc, ptText, ptRoudRect, ptImg, ptBorder};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        TActivePaintObjects doc;
        doc.SetWidth(640);
        doc.SetHeight(480);
        for (const tPaintTyp k : kinds) {
            auto o = std::make_unique<tPaintObject>();
            o->SetTyp(k);
            o->SetX(c.X);
            o->SetY(c.Y);
            o->SetX2(c.X2);
            o->SetY2(c.Y2);
            doc.Objects().push_back(std::move(o));
        }
        TActivePaintObjects back;
        Load(back, Save(doc));
        ASSERT_EQ(back.Objects().size(), std::size(kinds));
        for (const auto &o : back.Objects()) {
            SCOPED_TRACE(int(o->Typ()));
            EXPECT_EQ(o->X(), c.WantX);
            EXPECT_EQ(o->Y(), c.WantY);
            EXPECT_EQ(o->X2(), c.WantX2);
            EXPECT_EQ(o->Y2(), c.WantY2);
            const auto h = o->Handles();
            if (o->Typ() != ptText && o->Typ() != ptLine) {
                // Added in 64 bits so that the expected value cannot overflow whatever the limit
                // is. For -50 and 700 the middle is 325.
                EXPECT_EQ(h[1].center(), QPoint(int((qint64(c.WantX) + c.WantX2) / 2), c.WantY));
                EXPECT_EQ(h[4].center(), QPoint(c.WantX2, c.WantY2));
            }
            o->KeepNonEmpty();
            // Boxes with equal or inverted corners, such as m and m or m and -m, must come out
            // with the second corner beyond the first. Lines are left out because they keep their
            // direction.
            if (o->Typ() != ptLine) {
                EXPECT_LT(o->X(), o->X2());
                EXPECT_LT(o->Y(), o->Y2());
            }
        }
    }
}

} // namespace
