/*
 * Holds the drawing objects of a notes sheet and stores them in a binary .apo file. The collection
 * writes a 200 byte header, the sheet's size and colour, the object count, the objects and finally
 * the grid settings; loading reads them back in the same order. Small helpers fix the byte layout
 * and turn each short read or write into an EApoError, so the object code needs no checks of its
 * own. Pictures are kept as BMP bytes in memory and go into the file in that form.
 */
#include "ekAnnotationPaintObjs.h"

#include "kvAnsiCodec.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Smallest object record: every fixed field, empty strings, no picture.
constexpr qint64 MinObjectRecord = 4 + 16 + 1 + 4 + 1 + 1 + 20 + 4 + 4 + 1 + 8 + 1 + 1;

void WriteBytes(QIODevice *s, const void *p, qint64 n)
{
    if (s->write(static_cast<const char *>(p), n) != n)
        throw EApoError(QStringLiteral("Cannot write the notes file"));
}

void WriteInt(QIODevice *s, qint32 v)
{
    // The lowest byte goes first whatever the machine's own order, so 0x01020304 is stored as 04
    // 03 02 01; ReadInt puts it together the same way.
    unsigned char b[4] = {uchar(v), uchar(v >> 8), uchar(v >> 16), uchar(v >> 24)};
    WriteBytes(s, b, 4);
}

void WriteBool(QIODevice *s, bool v)
{
    const unsigned char b = v ? 1 : 0;
    WriteBytes(s, &b, 1);
}

void WriteShortString(QIODevice *s, const QString &v, int AMax = 255)
{
    // The cut is made after the conversion because the limit counts bytes, and with at most 255
    // the length fits the single byte in front of the text.
    QByteArray a = kv::toAnsi(v).left(AMax);
    const unsigned char n = uchar(a.size());
    WriteBytes(s, &n, 1);
    WriteBytes(s, a.constData(), a.size());
}

void ReadBytes(QIODevice *s, void *p, qint64 n)
{
    // A device may deliver fewer bytes than asked for, so reading goes on until n are there; zero
    // or a negative result before that means the data has ended. With n = 0, as for an empty
    // string, nothing is read.
    qint64 done = 0;
    while (done < n) {
        const qint64 got = s->read(static_cast<char *>(p) + done, n - done);
        if (got <= 0)
            throw EApoError(QStringLiteral("The notes file ends unexpectedly"));
        done += got;
    }
}

qint32 ReadInt(QIODevice *s)
{
    unsigned char b[4];
    ReadBytes(s, b, 4);
    // The bytes are widened to unsigned before the shift, so a high top byte does not shift into a
    // sign bit.
    return qint32(quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24));
}

bool ReadBool(QIODevice *s)
{
    unsigned char b;
    ReadBytes(s, &b, 1);
    return b != 0;
}

QString ReadShortString(QIODevice *s)
{
    unsigned char n;
    ReadBytes(s, &n, 1);
    // The length byte cannot exceed 255, so any string fits.
    char buf[256];
    ReadBytes(s, buf, n);
    return kv::fromAnsi(buf, n);
}

// A corner as read: no picture is larger than the largest widget, so a corner
// farther out than that lies beyond any picture and is clamped there; the grab
// handles (the box's midpoints, 2 pixels around a corner) and the non-empty box
// (a corner + 10) then stay far inside the integers.
qint32 ApoCorner(qint32 AValue)
{
    return std::clamp(AValue, -tPaintObject::MaxCorner, tPaintObject::MaxCorner);
}

QString WithApoExtension(const QString &AFile)
{
    const QFileInfo fi(AFile);
    // Only the last suffix is replaced, and the extra 1 removes its dot: "a.b.txt" becomes
    // "a.b.apo", and "notes" becomes "notes.apo".
    const QString base = fi.suffix().isEmpty() ? AFile : AFile.left(AFile.size() - fi.suffix().size() - 1);
    return base + QStringLiteral(".apo");
}

} // namespace

std::array<QRect, 8> tPaintObject::Handles() const
{
    // The handles run around the box from corner (FX, FY), so handles i and i + 4 lie opposite
    // each other. Text gets eight empty rectangles, and a line uses just 0 and 4 for its two ends.
    std::array<QRect, 8> h{};
    // (A point at the very ends of the integers keeps its square inside them.)
    const auto square = [](int x, int y) {
        constexpr int lo = std::numeric_limits<int>::min() + 2, hi = std::numeric_limits<int>::max() - 3;
        return QRect(std::clamp(x, lo, hi) - 2, std::clamp(y, lo, hi) - 2, 5, 5);
    };
    if (FTyp == ptText)
        return h;
    if (FTyp == ptLine) {
        h[0] = square(FX, FY);
        h[4] = square(FX2, FY2);
        return h;
    }
    // Added in 64 bits because the sum of two large corners can exceed an int, even though their
    // middle cannot.
    const int mx = int((qint64(FX) + FX2) / 2);
    const int my = int((qint64(FY) + FY2) / 2);
    h[0] = square(FX, FY);
    h[1] = square(mx, FY);
    h[2] = square(FX2, FY);
    h[3] = square(FX2, my);
    h[4] = square(FX2, FY2);
    h[5] = square(mx, FY2);
    h[6] = square(FX, FY2);
    h[7] = square(FX, my);
    return h;
}

void tPaintObject::KeepNonEmpty()
{
    // A line may run in any direction or be level, so its ends are left alone.
    if (FTyp == ptLine)
        return;
    // Equal corners count as empty too: 30 and 30 become 30 and 40. The sum is made in 64 bits and
    // capped, so it cannot wrap near the largest int.
    if (FX >= FX2)
        FX2 = int(std::min<qint64>(qint64(FX) + 10, std::numeric_limits<int>::max()));
    if (FY >= FY2)
        FY2 = int(std::min<qint64>(qint64(FY) + 10, std::numeric_limits<int>::max()));
}

QImage tPaintObject::Picture() const
{
    return FPictureBmp.isEmpty() ? QImage() : QImage::fromData(FPictureBmp, "BMP");
}

void tPaintObject::LoadImg(const QImage &ABitmap)
{
    // Emptied first, so a null image leaves the object without a picture.
    FPictureBmp.clear();
    if (ABitmap.isNull())
        return;
    QBuffer b(&FPictureBmp);
    b.open(QIODevice::WriteOnly);
    ABitmap.save(&b, "BMP");
}

void tPaintObject::LoadImgFile(const QString &AFile)
{
    // A missing file leaves no picture, and so does one that cannot be decoded, because the reader
    // then returns a null image.
    ClearImg();
    if (!QFileInfo::exists(AFile))
        return;
    // JPEG and every other format are decoded in memory, then kept as BMP.
    QImageReader reader(AFile);
    LoadImg(reader.read());
}

void tPaintObject::WriteToStream(QIODevice *s) const
{
    // The order and width of these fields are the file format. A change here needs the same change
    // in ReadFromStream, and MinObjectRecord must still match the smallest record.
    WriteInt(s, FTyp);
    WriteInt(s, FX);
    WriteInt(s, FY);
    WriteInt(s, FX2);
    WriteInt(s, FY2);
    WriteBool(s, FTransparent);
    WriteInt(s, FPenWidth);
    WriteShortString(s, FText);
    WriteShortString(s, FFontName);
    WriteInt(s, FFontSize);
    WriteInt(s, FFontCharset);
    WriteInt(s, FFontColor);
    WriteInt(s, FFontHeight);
    WriteInt(s, FFontPitch);
    WriteBool(s, FFontBold);
    WriteBool(s, FFontItalic);
    WriteBool(s, FFontUnderline);
    WriteBool(s, FFontStrikeOut);
    WriteInt(s, FRndRect);
    WriteBool(s, FFrameImg);
    WriteInt(s, FPenColor);
    WriteInt(s, FBackColor);
    WriteBool(s, FStretchImg);
    // This flag tells the reader whether a length and the picture bytes follow; without a picture
    // the record ends here.
    WriteBool(s, !FPictureBmp.isEmpty());
    if (!FPictureBmp.isEmpty()) {
        WriteInt(s, qint32(FPictureBmp.size()));
        WriteBytes(s, FPictureBmp.constData(), FPictureBmp.size());
    }
}

void tPaintObject::ReadFromStream(QIODevice *s)
{
    const qint32 typ = ReadInt(s);
    // Checked before the cast, so FTyp cannot take a value outside the known kinds.
    if (typ < ptLine || typ > ptBorder)
        throw EApoError(QStringLiteral("Unknown kind of notes object %1").arg(typ));
    FTyp = tPaintTyp(typ);
    FX = ApoCorner(ReadInt(s));
    FY = ApoCorner(ReadInt(s));
    FX2 = ApoCorner(ReadInt(s));
    FY2 = ApoCorner(ReadInt(s));
    FTransparent = ReadBool(s);
    FPenWidth = ReadInt(s);
    FText = ReadShortString(s);
    FFontName = ReadShortString(s);
    FFontSize = ReadInt(s);
    FFontCharset = ReadInt(s);
    FFontColor = ReadInt(s);
    FFontHeight = ReadInt(s);
    FFontPitch = ReadInt(s);
    FFontBold = ReadBool(s);
    FFontItalic = ReadBool(s);
    FFontUnderline = ReadBool(s);
    FFontStrikeOut = ReadBool(s);
    FRndRect = ReadInt(s);
    FFrameImg = ReadBool(s);
    FPenColor = ReadInt(s);
    FBackColor = ReadInt(s);
    FStretchImg = ReadBool(s);
    FPictureBmp.clear();
    if (ReadBool(s)) {
        const qint32 n = ReadInt(s);
        // The picture must fit in what is left of the stream before it is allocated.
        if (n < 0 || qint64(n) > s->bytesAvailable())
            throw EApoError(QStringLiteral("The notes file gives a picture of %1 bytes that it does not hold").arg(n));
        FPictureBmp.resize(n);
        ReadBytes(s, FPictureBmp.data(), n);
    }
}

void TActivePaintObjects::SaveToStream(QIODevice *s) const
{
    // Starts as zeros, so unused bytes are defined. Bytes 0 to 3 hold the magic number, byte 4 the
    // title length, the title starts at 5 and the version sits at 35 to 38.
    unsigned char header[200] = {};
    const quint32 magic = Magic;
    for (int i = 0; i < 4; ++i)
        header[i] = uchar(magic >> (8 * i));
    const QByteArray title = QByteArrayLiteral("Active paint objects file v.") + QByteArray::number(Version);
    header[4] = uchar(title.size());
    // The title has 28 characters before the version digits and 30 bytes of room before the
    // version field, so it fits with up to two digits.
    std::memcpy(header + 5, title.constData(), size_t(title.size()));
    for (int i = 0; i < 4; ++i)
        header[35 + i] = uchar(Version >> (8 * i));
    WriteBytes(s, header, 200);
    WriteInt(s, FWidth);
    WriteInt(s, FHeight);
    WriteInt(s, FBackColor);
    WriteInt(s, qint32(FObjects.size()));
    for (const auto &o : FObjects)
        o->WriteToStream(s);
    WriteBool(s, FShowGrid);
    WriteInt(s, FGridValue);
    WriteBool(s, FShowLines);
}

void TActivePaintObjects::LoadFromStream(QIODevice *s)
{
    // The old objects go first, so an empty stream gives an empty sheet without an error, while
    // the size, colour and grid keep their values.
    FObjects.clear();
    if (s->bytesAvailable() == 0)
        return;
    try {
        unsigned char header[200];
        // The first four bytes are checked alone, so a short file of another kind is reported as
        // the wrong type and not as a truncated one.
        ReadBytes(s, header, 4);
        const quint32 magic =
            quint32(header[0]) | (quint32(header[1]) << 8) | (quint32(header[2]) << 16) | (quint32(header[3]) << 24);
        if (magic != Magic)
            throw EApoError(QStringLiteral("Wrong file type!"));
        ReadBytes(s, header + 4, 196);
        const int version = int(quint32(header[35]) | (quint32(header[36]) << 8) | (quint32(header[37]) << 16)
                                | (quint32(header[38]) << 24));
        FWidth = ReadInt(s);
        FHeight = ReadInt(s);
        // Files up to version 3 hold no colour at this place; reading one would shift every later
        // field by four bytes. The current colour then stays.
        if (version > 3)
            FBackColor = ReadInt(s);
        // The smallest record is 66 bytes, so a count of 10 needs at least 660 more; the product
        // is made in 64 bits and cannot overflow.
        const qint32 count = ReadInt(s);
        // Every object takes at least MinObjectRecord bytes: a count the rest of
        // the stream cannot hold is refused before anything is created.
        if (count < 0 || qint64(count) * MinObjectRecord > s->bytesAvailable())
            throw EApoError(QStringLiteral("The notes file gives %1 objects that it does not hold").arg(count));
        FObjects.reserve(size_t(count));
        for (qint32 i = 0; i < count; ++i) {
            // The pointer owns the object while it is being read, so it is freed if the record
            // turns out to be broken.
            auto o = std::make_unique<tPaintObject>();
            o->ReadFromStream(s);
            FObjects.push_back(std::move(o));
        }
        FShowGrid = ReadBool(s);
        FGridValue = ReadInt(s);
        FShowLines = ReadBool(s);
    } catch (...) {
        // Objects read before the failure are dropped, so no partial list remains, and the same
        // exception goes on to the caller. The size and colour may already have changed.
        FObjects.clear();
        throw;
    }
}

QString TActivePaintObjects::SaveToFile(const QString &AFile) const
{
    const QString name = WithApoExtension(AFile);
    // QSaveFile puts the data in a temporary file and replaces the target on commit, so an
    // exception from SaveToStream leaves an existing file untouched.
    QSaveFile f(name);
    if (!f.open(QIODevice::WriteOnly))
        throw EApoError(QStringLiteral("Cannot write %1").arg(name));
    SaveToStream(&f);
    if (!f.commit())
        throw EApoError(QStringLiteral("Cannot write %1").arg(name));
    // The caller gets the name really used, which differs from AFile when the extension was
    // changed or added.
    return name;
}

void TActivePaintObjects::LoadFromFile(const QString &AFile)
{
    // Uses the same rule as saving, so the name given to SaveToFile also finds the file here.
    const QString name = WithApoExtension(AFile);
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        throw EApoError(QStringLiteral("Cannot open %1").arg(name));
    LoadFromStream(&f);
}
