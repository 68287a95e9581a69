#pragma once
// One point of a point set: position, the elevation read from the data, the
// values that drive its size, colour and offset, and the attributes of an
// interpretation point. Points are plain records kept in one array by their
// set; the set draws them (one cloud for all, shapes and labels only near
// the camera), so a point is no scene node of its own.
#include "ekKalvoraTheme.h"
#include "kvColor.h"

#include <QString>
#include <QUuid>

#include <cstdint>

class TekKvCacheFile;

// The coordinates a snapped point takes from its target: bit 0 X, bit 1 Y, bit 2 Z.
enum TekXYZPointSnapBits : std::uint8_t { pstX = 1, pstY = 2, pstZ = 4 };

class TekXYZPoint
{
public:
    // A point with the start values (a new UID).
    TekXYZPoint();
    // A point with the start values and no UID yet, for readers that take the
    // UID from their data (a new UID costs a draw of system randomness).
    struct TNoUid
    {
    };
    explicit TekXYZPoint(TNoUid) {}
    // A new random UID, as a new point gets.
    static QUuid NewUid();

    QString IDStr;
    double Easting = 0;
    double Northing = 0;
    // Current elevation (after fit and offset), world units.
    double Elevation = 0;
    // Elevation as read from the data, before fit and offset.
    double OrigElevation = 0; // kept in double precision; the cache stores it single
    float ValueScaleX = 0, ValueScaleY = 0, ValueScaleZ = 0;
    float ValueColor = 0;
    float ValueOffsetZ = 0;
    // Elevation of the field fit modes; filled by subclasses only.
    float ValueFitField = 0;
    bool StartsNewLine = false;
    QString LabelText;
    std::uint16_t PointType = 0; // interpretation type code (not the shape kind)
    std::uint16_t Quality = 0;
    double ElevationSTD = 0.001;
    QString SnapID;
    std::uint8_t SnapType = 0; // TekXYZPointSnapBits
    QString Remark;
    double PointValue = 0;
    double PointValueSTD = 0;
    TThemeOrigin OriginType = TThemeOrigin::porManually;
    bool Accepted = true;
    QUuid Uid;
    QString ImportDescription;
    QString Author;
    double EditDate = 0; // days since 1899-12-30
    // State kept by the set (not stored in the record).
    bool Visible = true;
    bool Blanked = false;
    bool Selected = false;
    TColor Color = clNone;

    // "X", "Y", "Z" for each member of SnapType, in that order.
    QString SnapTypeAsString() const;
    // The names of the first four origins; empty for the others.
    QString OriginTypeAsString() const;

    // Copies the data of another point; IDStr, Uid, LabelText, StartsNewLine,
    // ValueOffsetZ, ValueFitField and Color stay.
    void Copy(const TekXYZPoint &AOther);

    // The cache record (every field written; fields read by the version in the
    // file's header, older files keep the start values).
    void SaveStream(TekKvCacheFile *ACacheFile) const;
    void LoadStream(TekKvCacheFile *ACacheFile);
};
