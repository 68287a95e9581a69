/*
 * Gives each new point its own UID and moves points to and from the cache. SaveStream writes one
 * fixed layout, while LoadStream follows the version of the file it reads, so a change to the
 * layout has to be made in both. Copy takes over a point's data but not its identity.
 */
#include "kvXYZPoint.h"

#include "kvCacheFile.h"

#include <QRandomGenerator>

namespace {

// A random (version 4) UID from a generator of this thread seeded once from
// the system's randomness: a point set of a million points would otherwise
// draw system randomness a million times.
QUuid NewXYZPointUid()
{
    thread_local QRandomGenerator64 generator = [] {
        std::uint32_t seed[8];
        QRandomGenerator::system()->fillRange(seed);
        return QRandomGenerator64(seed, seed + 8);
    }();
    const quint64 hi = generator.generate();
    const quint64 lo = generator.generate();
    // The high word fills the first three fields with 32, 16 and 16 bits, and the low word fills
    // the last eight bytes from the top down.
    QUuid u(uint(hi >> 32), ushort(hi >> 16), ushort(hi), uchar(lo >> 56), uchar(lo >> 48), uchar(lo >> 40),
            uchar(lo >> 32), uchar(lo >> 24), uchar(lo >> 16), uchar(lo >> 8), uchar(lo));
    // Version and variant bits replace random ones, leaving 122 random bits: 0xABCD becomes 0x4BCD
    // here, and a byte 0xC5 becomes 0x85 below.
    u.data3 = ushort((u.data3 & 0x0FFF) | 0x4000);  // version 4
    u.data4[0] = uchar((u.data4[0] & 0x3F) | 0x80); // RFC 4122 variant
    return u;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals, as the cache keeps it.
constexpr int kBracedUidLength = 38;
// Writes exactly 38 characters (32 digits, 4 dashes, 2 braces) and no terminating zero, so AOut
// needs that much room and the length must travel separately.
void UpperBracedUid(const QUuid &AUid, char *AOut)
{
    static const char hex[] = "0123456789ABCDEF";
    // Shifts put the high byte first whatever the byte order of the machine.
    const uchar raw[16] = {uchar(AUid.data1 >> 24), uchar(AUid.data1 >> 16), uchar(AUid.data1 >> 8), uchar(AUid.data1),
                           uchar(AUid.data2 >> 8),  uchar(AUid.data2),       uchar(AUid.data3 >> 8), uchar(AUid.data3),
                           AUid.data4[0],           AUid.data4[1],           AUid.data4[2],          AUid.data4[3],
                           AUid.data4[4],           AUid.data4[5],           AUid.data4[6],          AUid.data4[7]};
    char *out = AOut;
    *out++ = '{';
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the groups 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *out++ = '-';
        *out++ = hex[raw[i] >> 4];
        *out++ = hex[raw[i] & 15];
    }
    *out = '}';
}

} // namespace

TekXYZPoint::TekXYZPoint() : Uid(NewXYZPointUid()) {}

QUuid TekXYZPoint::NewUid()
{
    return NewXYZPointUid();
}

// Letters come in the fixed order X, Y, Z, so X and Z snapped give "XZ" and no snap gives an empty
// text.
QString TekXYZPoint::SnapTypeAsString() const
{
    QString s;
    if (SnapType & pstX)
        s += QLatin1Char('X');
    if (SnapType & pstY)
        s += QLatin1Char('Y');
    if (SnapType & pstZ)
        s += QLatin1Char('Z');
    return s;
}

QString TekXYZPoint::OriginTypeAsString() const
{
    switch (OriginType) {
    case TThemeOrigin::porManually: return QStringLiteral("Interpretation");
    case TThemeOrigin::porLSIODVModels: return QStringLiteral("Smart interpretation");
    case TThemeOrigin::porWellLayers: return QStringLiteral("Well layer theme");
    case TThemeOrigin::porODVModelLayers: return QStringLiteral("ODV layer theme");
    // Other origins have no caption and give an empty text.
    default: return QString();
    }
}

// IDStr, Uid, LabelText, StartsNewLine and ValueOffsetZ are not taken over; the target keeps its
// own.
void TekXYZPoint::Copy(const TekXYZPoint &AOther)
{
    Easting = AOther.Easting;
    Northing = AOther.Northing;
    Elevation = AOther.Elevation;
    OrigElevation = AOther.OrigElevation;
    ValueScaleX = AOther.ValueScaleX;
    ValueScaleY = AOther.ValueScaleY;
    ValueScaleZ = AOther.ValueScaleZ;
    ValueColor = AOther.ValueColor;
    PointValue = AOther.PointValue;
    PointType = AOther.PointType;
    Quality = AOther.Quality;
    ElevationSTD = AOther.ElevationSTD;
    PointValueSTD = AOther.PointValueSTD;
    Remark = AOther.Remark;
    OriginType = AOther.OriginType;
    Accepted = AOther.Accepted;
    SnapID = AOther.SnapID;
    SnapType = AOther.SnapType;
    ImportDescription = AOther.ImportDescription;
    Author = AOther.Author;
    EditDate = AOther.EditDate;
}

void TekXYZPoint::SaveStream(TekKvCacheFile *cf) const
{
    cf->WriteStr(IDStr);
    cf->WriteDbl(Easting);
    cf->WriteDbl(Northing);
    // Elevations are narrowed to single precision here, so a reloaded point can differ slightly
    // from the saved one, while easting and northing keep full doubles.
    cf->WriteSin(float(Elevation));
    cf->WriteInt(0); // sub-items
    cf->WriteSin(float(OrigElevation));
    cf->WriteSin(ValueScaleX);
    cf->WriteSin(ValueScaleY);
    cf->WriteSin(ValueScaleZ);
    cf->WriteSin(ValueColor);
    cf->WriteSin(ValueOffsetZ);
    cf->WriteBoo(StartsNewLine);
    cf->WriteStr(LabelText);
    cf->WriteWor(PointType);
    cf->WriteWor(Quality);
    cf->WriteStr(SnapID);
    cf->WriteByt(SnapType);
    cf->WriteBoo(false); // reserved
    cf->WriteStr(Remark);
    cf->WriteDbl(ElevationSTD);
    cf->WriteDbl(PointValue);
    cf->WriteDbl(PointValueSTD);
    cf->WriteByt(std::uint8_t(OriginType));
    cf->WriteBoo(Accepted);
    char uid[kBracedUidLength];
    UpperBracedUid(Uid, uid);
    // A 16-bit length followed by the characters; LoadStream reads this back with ReadStr, so it
    // must stay in that string form.
    cf->WriteWor(std::uint16_t(kBracedUidLength));
    cf->WriteBytes(uid, kBracedUidLength);
    cf->WriteStr(ImportDescription);
    cf->WriteStr(Author);
    cf->WriteDbl(EditDate);
}

// Fields that a version lacks are not read and keep the value the point already has. A version 9
// file, for example, holds sub-items, ValueOffsetZ and the point value, but no origin, Accepted
// flag or UID. Each test must match the file exactly, or all later reads are shifted.
void TekXYZPoint::LoadStream(TekKvCacheFile *cf)
{
    const int v = cf->VersionRead();
    IDStr = cf->ReadStr();
    if (v <= 3) {
        Easting = cf->ReadSin();
        Northing = cf->ReadSin();
    } else {
        Easting = cf->ReadDbl();
        Northing = cf->ReadDbl();
    }
    Elevation = cf->ReadSin();
    if (v > 8) {
        const std::int32_t subItems = cf->ReadInt();
        // Sub-items would follow in the stream and are not decoded, so reading on would misplace
        // every later field.
        if (subItems != 0)
            throw ECacheFileException(QStringLiteral("Point %1 in %2 has sub-items, which this program does not read")
                                          .arg(IDStr, cf->FileNameFull()));
    }
    OrigElevation = cf->ReadSin();
    ValueScaleX = cf->ReadSin();
    ValueScaleY = cf->ReadSin();
    ValueScaleZ = cf->ReadSin();
    ValueColor = cf->ReadSin();
    if (v > 8)
        ValueOffsetZ = cf->ReadSin();
    StartsNewLine = cf->ReadBoo();
    LabelText = cf->ReadStr();
    PointType = cf->ReadWor();
    Quality = cf->ReadWor();
    SnapID = cf->ReadStr();
    // Keeps the low three bits only: 13 becomes 5.
    SnapType = cf->ReadByt() & 7u;
    (void)cf->ReadBoo(); // reserved
    Remark = cf->ReadStr();
    if (v > 4)
        ElevationSTD = cf->ReadDbl();
    if (v > 5) {
        PointValue = cf->ReadDbl();
        PointValueSTD = cf->ReadDbl();
    }
    if (v > 10) {
        const std::uint8_t o = cf->ReadByt();
        // Tested before the cast so that OriginType cannot get a value above the last accepted
        // origin. The byte is unsigned, so no lower test is needed.
        if (o > std::uint8_t(TThemeOrigin::porExternalSampled))
            throw ECacheFileException(QStringLiteral("Invalid origin %1 in %2").arg(o).arg(cf->FileNameFull()));
        OriginType = TThemeOrigin(o);
    }
    if (v > 11)
        Accepted = cf->ReadBoo();
    if (v > 13) {
        const QUuid u = QUuid::fromString(cf->ReadStr());
        // Text that does not parse gives a null UID; the point then keeps the one from its
        // constructor.
        if (!u.isNull())
            Uid = u;
        ImportDescription = cf->ReadStr();
    }
    if (v > 16) {
        Author = cf->ReadStr();
        EditDate = cf->ReadDbl();
    }
}
