/*
 * Converts project coordinates into the units that results are reported in, and keeps the
 * catalogues those units are chosen from. Distances are first brought to metres with one factor
 * per axis, then divided by the factor of the length unit. The constructor fills three catalogues,
 * for length, area and volume, which the lookup and add methods reach through catalogue(). The
 * chosen factors, labels and names are separate fields: picking a unit from a catalogue does not
 * set them, and only these fields go to and from the XML.
 */
#include "kvUnitHandling.h"

#include "kvUserQuestion.h"
#include "qmTypes.h"
#include "qmUtils.h"
#include "qmXMLUtils.h"

#include <cmath>

// Searches in insertion order and returns nullptr when no name matches. The pointer leads into the
// vector, so a later Add() may invalidate it; copy the values out instead of keeping it.
const TekKvUnit *TekKvUnitCatalogue::find(const QString &name) const
{
    for (const auto &u : FUnits)
        if (u.first == name)
            return &u.second;
    return nullptr;
}

QStringList TekKvUnitCatalogue::Names() const
{
    QStringList names;
    names.reserve(static_cast<qsizetype>(FUnits.size()));
    for (const auto &u : FUnits)
        names << u.first;
    return names;
}

TekKvUnitHandling::TekKvUnitHandling()
{
    const auto L = [this](const char *name, const char *label, double factor) {
        FLengthUnits.Add(QString::fromLatin1(name), {QString::fromLatin1(label), factor});
    };
    const auto A = [this](const char *name, const char *label, double factor) {
        FAreaUnits.Add(QString::fromLatin1(name), {QString::fromLatin1(label), factor});
    };
    const auto V = [this](const char *name, const char *label, double factor) {
        FVolumeUnits.Add(QString::fromLatin1(name), {QString::fromLatin1(label), factor});
    };
    // Each factor is the size of one unit in the base unit of its catalogue, which is added first
    // with factor 1. Values are multiplied by it to reach the base unit and divided by it to leave
    // it: 5 km is 5 * 1000 = 5000 m.
    L("meter", "m", 1);
    L("kilometer", "km", 1000);
    L("feet", "ft", 0.30480061);
    L("yards", "yd", 0.914403);
    L("miles", "mi", 1609.34722);
    A("square meter", "m2", 1);
    A("square kilometer", "km2", 1000000);
    A("hectare", "ha", 10000);
    A("acre", "ac", 4046.8564224);
    A("square foot", "ft2", 0.092903412);
    A("square yard", "yd2", 0.83612736);
    A("square mile", "mi2", 2589988.11);
    V("cubic meter", "m3", 1);
    V("cubic foot", "ft3", 0.028317016);
    // Both gallons carry the label "gal", so a label does not identify a unit; lookups go by name.
    V("gallon", "gal", 0.00378541);
    V("imp. gallon", "gal", 0.00454609);
    V("liter", "L", 0.001);
    V("acre-foot", "a-ft", 1233.481);
}

TekKvUnitCatalogue *TekKvUnitHandling::catalogue(TekKvUnitType type)
{
    // std::as_const selects the const overload; without it this method would call itself without
    // end. Casting const away is allowed here because the object was reached through a non-const
    // this.
    return const_cast<TekKvUnitCatalogue *>(std::as_const(*this).catalogue(type));
}

const TekKvUnitCatalogue *TekKvUnitHandling::catalogue(TekKvUnitType type) const
{
    switch (type) {
    case TekKvUnitType::utLength: return &FLengthUnits;
    case TekKvUnitType::utArea: return &FAreaUnits;
    case TekKvUnitType::utVolume: return &FVolumeUnits;
    }
    // Reached only for a value outside the enumeration. The callers test for nullptr and tell the
    // user.
    return nullptr;
}

double TekKvUnitHandling::DistanceXYZTwoPointsInMeters(double x1, double y1, double z1, double x2, double y2,
                                                       double z2) const
{
    // Each axis is scaled before squaring because horizontal and vertical units may differ. With X
    // and Y factors of 1 and a Z factor of 0.5, differences of 3, 0 and 8 become 3, 0 and 4 m,
    // which gives 5 m.
    const double dx = (x1 - x2) * FXFactor;
    const double dy = (y1 - y2) * FYFactor;
    const double dz = (z1 - z2) * FZFactor;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double TekKvUnitHandling::DistanceXYZTwoPoints(double x1, double y1, double z1, double x2, double y2, double z2) const
{
    // The length factor must not be zero. With kilometres (factor 1000), 5000 m gives 5.
    return DistanceXYZTwoPointsInMeters(x1, y1, z1, x2, y2, z2) / FLengthFactor;
}

// Horizontal distance in the length unit; elevations play no part.
double TekKvUnitHandling::DistanceXYTwoPoints(double x1, double y1, double x2, double y2) const
{
    const double dx = (x1 - x2) * FXFactor;
    const double dy = (y1 - y2) * FYFactor;
    return std::sqrt(dx * dx + dy * dy) / FLengthFactor;
}

double TekKvUnitHandling::GetXYLength(const TqmCoords &coords) const
{
    double sum = 0;
    // Starts at 1 because each step joins a point to the one before it; an empty list or a single
    // point gives 0. The line is not closed back to its first point.
    for (int i = 1; i < coords.Count(); ++i) {
        const TqmCoord *a = coords.GetItem(i - 1);
        const TqmCoord *b = coords.GetItem(i);
        sum += DistanceXYTwoPoints(a->Easting(), a->Northing(), b->Easting(), b->Northing());
    }
    return sum;
}

// Sums the sloped segments. With all factors 1, the points (0,0,0), (3,0,4) and (3,0,10) give 5 +
// 6 = 11, while GetXYLength gives 3.
double TekKvUnitHandling::GetXYZLength(const TqmCoords &coords) const
{
    double sum = 0;
    for (int i = 1; i < coords.Count(); ++i) {
        const TqmCoord *a = coords.GetItem(i - 1);
        const TqmCoord *b = coords.GetItem(i);
        sum += DistanceXYZTwoPoints(a->Easting(), a->Northing(), a->Elevation(), b->Easting(), b->Northing(),
                                    b->Elevation());
    }
    return sum;
}

bool TekKvUnitHandling::VectorThemesOK() const
{
    // True when X and Z have the same metres per unit, with a tolerance for rounding. Factors of
    // 0.3048 and 0.30480061 differ by about 6e-7 and so count as different.
    return std::fabs(FXFactor - FZFactor) < 1e-9;
}

void TekKvUnitHandling::GetUnitNames(TekKvUnitType type, QStringList &names) const
{
    // Cleared before the type is checked, so an unsupported type leaves the caller with an empty
    // list.
    names.clear();
    const TekKvUnitCatalogue *cat = catalogue(type);
    if (!cat) {
        AskUser(QStringLiteral("Init type not implemented in TekKvUnitHandling.GetUnitNames"),
                TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    names = cat->Names();
    QString base;
    switch (type) {
    case TekKvUnitType::utLength: base = QStringLiteral("meter"); break;
    case TekKvUnitType::utArea: base = QStringLiteral("square meter"); break;
    case TekKvUnitType::utVolume: base = QStringLiteral("cubic meter"); break;
    }
    const qsizetype i = names.indexOf(base);
    // Index 0 means the base unit is already first, and -1 that it was not found; neither needs a
    // move. The other names keep their order.
    if (i > 0)
        names.move(i, 0);
}

void TekKvUnitHandling::GetUnitFromNameAndType(TekKvUnitType type, const QString &name, double &factor,
                                               QString &label) const
{
    const TekKvUnitCatalogue *cat = catalogue(type);
    if (!cat) {
        AskUser(QStringLiteral("Init type not implemented in TekKvUnitHandling.GetUnitFromNameAndType"),
                TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        // Leaves factor and label as the caller passed them.
        return;
    }
    const TekKvUnit *unit = cat->find(name);
    // Thrown before either output is written, so a failed lookup does not leave a factor from one
    // unit with a label from another.
    if (!unit)
        throw EListError(QStringLiteral("Item not found"));
    factor = unit->UnitFactor;
    label = unit->UnitLabel;
}

void TekKvUnitHandling::ExecuteAddUnit(TekKvUnitType type, const QString &name, const QString &label, double factor)
{
    TekKvUnitCatalogue *cat = catalogue(type);
    if (!cat) {
        AskUser(QStringLiteral("Unsupported unit type in  TekKvUnitHandling.ExecuteAddUnit"),
                TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    // Add() itself does not check for duplicates, and find() returns the first match, so a second
    // entry of the same name could never be reached. The comparison is exact: "Meter" is accepted
    // beside "meter".
    if (cat->Contains(name)) {
        AskUser(QStringLiteral("Duplicate names in unit lists are not allowed"), TMsgDlgType::mtInformation,
                TMsgDlgButtons{TMsgDlgBtn::mbOK});
        throw EDuplicateUnitName();
    }
    cat->Add(name, {label, factor});
}

void TekKvUnitHandling::SaveXML(QDomDocument &, QDomElement parentNode) const
{
    // QDomElement is a handle to shared data, so appending to the by-value parameter changes the
    // caller's document.
    QDomElement node = kv::xml::appendChild(parentNode, QStringLiteral("UnitHandling"));
    // Factors are stored along with the names, so a project that uses a user-added unit loads
    // without that unit being in the catalogue.
    XMLWriteFloat(node, QStringLiteral("XFactor"), FXFactor);
    XMLWriteFloat(node, QStringLiteral("YFactor"), FYFactor);
    XMLWriteFloat(node, QStringLiteral("ZFactor"), FZFactor);
    XMLWriteFloat(node, QStringLiteral("VolumeFactor"), FVolumeFactor);
    XMLWriteFloat(node, QStringLiteral("AreaFactor"), FAreaFactor);
    XMLWriteFloat(node, QStringLiteral("LengthFactor"), FLengthFactor);
    XMLWriteFloat(node, QStringLiteral("RadiusFactor"), FRadiusFactor);
    XMLWriteString(node, QStringLiteral("XYLabel"), FXYLabel);
    XMLWriteString(node, QStringLiteral("ZLabel"), FZLabel);
    XMLWriteString(node, QStringLiteral("VolumeLabel"), FVolumeLabel);
    XMLWriteString(node, QStringLiteral("AreaLabel"), FAreaLabel);
    XMLWriteString(node, QStringLiteral("LengthLabel"), FLengthLabel);
    XMLWriteString(node, QStringLiteral("RadiusLabel"), FRadiusLabel);
    XMLWriteString(node, QStringLiteral("XYName"), FXYName);
    XMLWriteString(node, QStringLiteral("ZName"), FZName);
    XMLWriteString(node, QStringLiteral("VolumeName"), FVolumeName);
    XMLWriteString(node, QStringLiteral("AreaName"), FAreaName);
    XMLWriteString(node, QStringLiteral("LengthName"), FLengthName);
    XMLWriteString(node, QStringLiteral("RadiusName"), FRadiusName);
}

void TekKvUnitHandling::LoadXML(const QDomDocument &, const QDomElement &parentNode, QChar sep)
{
    const QDomElement node = XMLFindChildNode(parentNode, QStringLiteral("UnitHandling"));
    // Without the node, all current units stay in force.
    if (node.isNull())
        return;
    // The element names must match those in SaveXML. Each field's present value is passed as the
    // default for its read. Only the numbers need the decimal separator.
    FXFactor = XMLReadFloat(node, QStringLiteral("XFactor"), FXFactor, sep);
    FYFactor = XMLReadFloat(node, QStringLiteral("YFactor"), FYFactor, sep);
    FZFactor = XMLReadFloat(node, QStringLiteral("ZFactor"), FZFactor, sep);
    FVolumeFactor = XMLReadFloat(node, QStringLiteral("VolumeFactor"), FVolumeFactor, sep);
    FAreaFactor = XMLReadFloat(node, QStringLiteral("AreaFactor"), FAreaFactor, sep);
    FLengthFactor = XMLReadFloat(node, QStringLiteral("LengthFactor"), FLengthFactor, sep);
    FRadiusFactor = XMLReadFloat(node, QStringLiteral("RadiusFactor"), FRadiusFactor, sep);
    FXYLabel = XMLReadString(node, QStringLiteral("XYLabel"), FXYLabel);
    FZLabel = XMLReadString(node, QStringLiteral("ZLabel"), FZLabel);
    FVolumeLabel = XMLReadString(node, QStringLiteral("VolumeLabel"), FVolumeLabel);
    FAreaLabel = XMLReadString(node, QStringLiteral("AreaLabel"), FAreaLabel);
    FLengthLabel = XMLReadString(node, QStringLiteral("LengthLabel"), FLengthLabel);
    FRadiusLabel = XMLReadString(node, QStringLiteral("RadiusLabel"), FRadiusLabel);
    FXYName = XMLReadString(node, QStringLiteral("XYName"), FXYName);
    FZName = XMLReadString(node, QStringLiteral("ZName"), FZName);
    FVolumeName = XMLReadString(node, QStringLiteral("VolumeName"), FVolumeName);
    FAreaName = XMLReadString(node, QStringLiteral("AreaName"), FAreaName);
    FLengthName = XMLReadString(node, QStringLiteral("LengthName"), FLengthName);
    FRadiusName = XMLReadString(node, QStringLiteral("RadiusName"), FRadiusName);
}
