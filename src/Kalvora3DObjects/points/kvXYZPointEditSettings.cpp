#include "kvXYZPointEditSettings.h"

#include "qmUtils.h"
#include "qmXMLUtils.h"

#include <QDomDocument>

#include <cmath>

namespace {

bool SameValue(double A, double B)
{
    // Relative tolerance of 1e-5 (absolute near zero).
    const double scale = std::max({1.0, std::fabs(A), std::fabs(B)});
    return std::fabs(A - B) <= 1e-5 * scale;
}

} // namespace

TekXYZEditSettings::TekXYZEditSettings() : Author(GetWindowsUserName()) {}

void TekXYZEditSettings::SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName) const
{
    QDomElement N = XMLDocument.createElement(NodeName);
    ParentNode.appendChild(N);
    XMLWriteInteger(N, QStringLiteral("SelectedColor"), int(SelectedColor));
    XMLWriteFloatDecimals(N, QStringLiteral("IncrementXY"), IncrementXY, 2);
    XMLWriteFloatDecimals(N, QStringLiteral("IncrementZ"), IncrementZ, 2);
    XMLWriteInteger(N, QStringLiteral("NewPointType"), NewPointType);
    XMLWriteInteger(N, QStringLiteral("NewPointQuality"), NewPointQuality);
    XMLWriteFloatDecimals(N, QStringLiteral("NewPointMapElevation"), NewPointMapElevation, 2);
    XMLWriteBool(N, QStringLiteral("NewPointFastProfile"), NewPointFastProfile);
    XMLWriteBool(N, QStringLiteral("NewPointFastMap"), NewPointFastMap);
    XMLWriteBool(N, QStringLiteral("NewPointFast3D"), NewPointFast3D);
    XMLWriteFloat(N, QStringLiteral("NewPointMinDistance"), NewPointMinDistance);
    XMLWriteBool(N, QStringLiteral("NewPointLayerSymbol"), NewPointLayerSymbol);
    XMLWriteBool(N, QStringLiteral("SnapActive"), SnapActive);
    XMLWriteBool(N, QStringLiteral("SnapXYZ"), SnapXYZ);
    XMLWriteBool(N, QStringLiteral("SnapWellXY"), SnapWellXY);
    XMLWriteBool(N, QStringLiteral("SnapWellLayer"), SnapWellLayer);
    XMLWriteFloatDecimals(N, QStringLiteral("SnapWellLayerDistance"), SnapWellLayerDistance, 2);
    XMLWriteBool(N, QStringLiteral("SnapODVXY"), SnapODVXY);
    XMLWriteBool(N, QStringLiteral("SnapODVLayer"), SnapODVLayer);
    XMLWriteFloatDecimals(N, QStringLiteral("SnapODVLayerDistance"), SnapODVLayerDistance, 2);
    XMLWriteBool(N, QStringLiteral("InterpAuto"), InterpAuto);
    XMLWriteFloat(N, QStringLiteral("NewPointElevationSTD"), NewPointElevationSTD);
    XMLWriteFloat(N, QStringLiteral("NewPointValueSTD"), NewPointValueSTD);
    XMLWriteFloat(N, QStringLiteral("NewPointValue"), NewPointValue);
    XMLWriteBool(N, QStringLiteral("FixedMapElevation"), FixedMapElevation);
    XMLWriteString(N, QStringLiteral("SurfaceName"), SurfaceName);
    XMLWriteFloat(N, QStringLiteral("Offset"), Offset);
    XMLWriteBool(N, QStringLiteral("SnapXYZSTD"), SnapXYZSTD);
    XMLWriteBool(N, QStringLiteral("SnapWellSTD"), SnapWellSTD);
    XMLWriteBool(N, QStringLiteral("SnapODVSTD"), SnapODVSTD);
    XMLWriteBool(N, QStringLiteral("InheritSnapID"), InheritSnapID);
}

void TekXYZEditSettings::LoadXML(const QDomElement &ParentNode, const QString &NodeName, QChar D)
{
    const QDomElement N = ParentNode.firstChildElement(NodeName);
    if (N.isNull())
        return;
    SelectedColor = TColor(XMLReadInteger(N, QStringLiteral("SelectedColor"), int(SelectedColor)));
    IncrementXY = XMLReadFloat(N, QStringLiteral("IncrementXY"), IncrementXY, D);
    IncrementZ = XMLReadFloat(N, QStringLiteral("IncrementZ"), IncrementZ, D);
    NewPointType = XMLReadInteger(N, QStringLiteral("NewPointType"), NewPointType);
    NewPointQuality = XMLReadInteger(N, QStringLiteral("NewPointQuality"), NewPointQuality);
    NewPointMapElevation = XMLReadFloat(N, QStringLiteral("NewPointMapElevation"), NewPointMapElevation, D);
    NewPointFastProfile = XMLReadBool(N, QStringLiteral("NewPointFastProfile"), NewPointFastProfile);
    NewPointFastMap = XMLReadBool(N, QStringLiteral("NewPointFastMap"), NewPointFastMap);
    NewPointFast3D = XMLReadBool(N, QStringLiteral("NewPointFast3D"), NewPointFast3D);
    NewPointMinDistance = XMLReadFloat(N, QStringLiteral("NewPointMinDistance"), NewPointMinDistance, D);
    NewPointLayerSymbol = XMLReadBool(N, QStringLiteral("NewPointLayerSymbol"), NewPointLayerSymbol);
    SnapActive = XMLReadBool(N, QStringLiteral("SnapActive"), SnapActive);
    SnapXYZ = XMLReadBool(N, QStringLiteral("SnapXYZ"), SnapXYZ);
    SnapWellXY = XMLReadBool(N, QStringLiteral("SnapWellXY"), SnapWellXY);
    SnapWellLayer = XMLReadBool(N, QStringLiteral("SnapWellLayer"), SnapWellLayer);
    SnapWellLayerDistance = XMLReadFloat(N, QStringLiteral("SnapWellLayerDistance"), SnapWellLayerDistance, D);
    SnapODVXY = XMLReadBool(N, QStringLiteral("SnapODVXY"), SnapODVXY);
    SnapODVLayer = XMLReadBool(N, QStringLiteral("SnapODVLayer"), SnapODVLayer);
    SnapODVLayerDistance = XMLReadFloat(N, QStringLiteral("SnapODVLayerDistance"), SnapODVLayerDistance, D);
    InterpAuto = XMLReadBool(N, QStringLiteral("InterpAuto"), InterpAuto);
    NewPointElevationSTD = XMLReadFloat(N, QStringLiteral("NewPointElevationSTD"), NewPointElevationSTD, D);
    NewPointValueSTD = XMLReadFloat(N, QStringLiteral("NewPointValueSTD"), NewPointValueSTD, D);
    NewPointValue = XMLReadFloat(N, QStringLiteral("NewPointValue"), NewPointValue, D);
    FixedMapElevation = XMLReadBool(N, QStringLiteral("FixedMapElevation"), FixedMapElevation);
    SurfaceName = XMLReadString(N, QStringLiteral("SurfaceName"), SurfaceName);
    Offset = XMLReadFloat(N, QStringLiteral("Offset"), Offset, D);
    SnapXYZSTD = XMLReadBool(N, QStringLiteral("SnapXYZSTD"), SnapXYZSTD);
    SnapWellSTD = XMLReadBool(N, QStringLiteral("SnapWellSTD"), SnapWellSTD);
    SnapODVSTD = XMLReadBool(N, QStringLiteral("SnapODVSTD"), SnapODVSTD);
    InheritSnapID = XMLReadBool(N, QStringLiteral("InheritSnapID"), InheritSnapID);
}

bool TekXYZSelectSettings::Matches(const TekXYZPoint &P) const
{
    if (ElevationSTDUse && !SameValue(P.ElevationSTD, ElevationSTD))
        return false;
    if (PointValueSTDUse && !SameValue(P.PointValueSTD, PointValueSTD))
        return false;
    if (PointValueUse && !SameValue(P.PointValue, PointValue))
        return false;
    if (PointTypeUse && P.PointType != PointType)
        return false;
    if (QualityUse && P.Quality != Quality)
        return false;
    if (EastingUse && (P.Easting < EastingMin || P.Easting > EastingMax))
        return false;
    if (NorthingUse && (P.Northing < NorthingMin || P.Northing > NorthingMax))
        return false;
    if (ElevationUse && (P.Elevation < ElevationMin || P.Elevation > ElevationMax))
        return false;
    // An empty text is found nowhere.
    if (RemarkUse && (Remark.isEmpty() || !P.Remark.contains(Remark, Qt::CaseSensitive)))
        return false;
    if (OriginTypeUse && P.OriginType != OriginType)
        return false;
    if (AcceptedUse && P.Accepted != Accepted)
        return false;
    if (ImportDescUse
        && (ImportDescription.isEmpty() || !P.ImportDescription.contains(ImportDescription, Qt::CaseSensitive)))
        return false;
    if (SnappedUse && (P.SnapType != 0) != Snapped)
        return false;
    return true;
}

void TekXYZSelectSettings::SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName) const
{
    QDomElement N = XMLDocument.createElement(NodeName);
    ParentNode.appendChild(N);
    XMLWriteBool(N, QStringLiteral("PointTypeUse"), PointTypeUse);
    XMLWriteInteger(N, QStringLiteral("PointType"), PointType);
    XMLWriteBool(N, QStringLiteral("QualityUse"), QualityUse);
    XMLWriteInteger(N, QStringLiteral("Quality"), Quality);
    XMLWriteBool(N, QStringLiteral("EastingUse"), EastingUse);
    XMLWriteFloatDecimals(N, QStringLiteral("EastingMin"), EastingMin, 2);
    XMLWriteFloatDecimals(N, QStringLiteral("EastingMax"), EastingMax, 2);
    XMLWriteBool(N, QStringLiteral("NorthingUse"), NorthingUse);
    XMLWriteFloatDecimals(N, QStringLiteral("NorthingMin"), NorthingMin, 2);
    XMLWriteFloatDecimals(N, QStringLiteral("NorthingMax"), NorthingMax, 2);
    XMLWriteBool(N, QStringLiteral("ElevationUse"), ElevationUse);
    XMLWriteFloatDecimals(N, QStringLiteral("ElevationMax"), ElevationMax, 2);
    XMLWriteFloatDecimals(N, QStringLiteral("ElevationMin"), ElevationMin, 2);
    XMLWriteBool(N, QStringLiteral("RemarkUse"), RemarkUse);
    XMLWriteString(N, QStringLiteral("Remark"), Remark);
    XMLWriteBool(N, QStringLiteral("ElevationSTDUse"), ElevationSTDUse);
    XMLWriteFloat(N, QStringLiteral("ElevationSTD"), ElevationSTD);
    XMLWriteBool(N, QStringLiteral("PointValueUse"), PointValueUse);
    XMLWriteFloat(N, QStringLiteral("PointValue"), PointValue);
    XMLWriteBool(N, QStringLiteral("PointValueSTDUse"), PointValueSTDUse);
    XMLWriteFloat(N, QStringLiteral("PointValueSTD"), PointValueSTD);
    XMLWriteBool(N, QStringLiteral("OriginTypeUse"), OriginTypeUse);
    XMLWriteInteger(N, QStringLiteral("OriginType"), int(OriginType));
    XMLWriteInteger(N, QStringLiteral("Accepted"), Accepted ? 1 : 0);
    XMLWriteString(N, QStringLiteral("ImportDescription"), ImportDescription);
    XMLWriteBool(N, QStringLiteral("AcceptedUse"), AcceptedUse);
    XMLWriteBool(N, QStringLiteral("Snapped"), Snapped);
    XMLWriteBool(N, QStringLiteral("SnappedUse"), SnappedUse);
    XMLWriteBool(N, QStringLiteral("ImportDescUse"), ImportDescUse);
    XMLWriteString(N, QStringLiteral("Region"), Region);
    XMLWriteString(N, QStringLiteral("Author"), Author);
    XMLWriteFloat(N, QStringLiteral("EditDate"), EditDate);
}

void TekXYZSelectSettings::LoadXML(const QDomElement &ParentNode, const QString &NodeName, QChar D)
{
    const QDomElement N = ParentNode.firstChildElement(NodeName);
    if (N.isNull())
        return;
    PointTypeUse = XMLReadBool(N, QStringLiteral("PointTypeUse"), PointTypeUse);
    PointType = XMLReadInteger(N, QStringLiteral("PointType"), PointType);
    QualityUse = XMLReadBool(N, QStringLiteral("QualityUse"), QualityUse);
    Quality = XMLReadInteger(N, QStringLiteral("Quality"), Quality);
    EastingUse = XMLReadBool(N, QStringLiteral("EastingUse"), EastingUse);
    EastingMin = XMLReadFloat(N, QStringLiteral("EastingMin"), EastingMin, D);
    EastingMax = XMLReadFloat(N, QStringLiteral("EastingMax"), EastingMax, D);
    NorthingUse = XMLReadBool(N, QStringLiteral("NorthingUse"), NorthingUse);
    NorthingMin = XMLReadFloat(N, QStringLiteral("NorthingMin"), NorthingMin, D);
    NorthingMax = XMLReadFloat(N, QStringLiteral("NorthingMax"), NorthingMax, D);
    ElevationUse = XMLReadBool(N, QStringLiteral("ElevationUse"), ElevationUse);
    ElevationMax = XMLReadFloat(N, QStringLiteral("ElevationMax"), ElevationMax, D);
    ElevationMin = XMLReadFloat(N, QStringLiteral("ElevationMin"), ElevationMin, D);
    RemarkUse = XMLReadBool(N, QStringLiteral("RemarkUse"), RemarkUse);
    Remark = XMLReadString(N, QStringLiteral("Remark"), Remark);
    ElevationSTDUse = XMLReadBool(N, QStringLiteral("ElevationSTDUse"), ElevationSTDUse);
    ElevationSTD = XMLReadFloat(N, QStringLiteral("ElevationSTD"), ElevationSTD, D);
    PointValueUse = XMLReadBool(N, QStringLiteral("PointValueUse"), PointValueUse);
    PointValue = XMLReadFloat(N, QStringLiteral("PointValue"), PointValue, D);
    PointValueSTDUse = XMLReadBool(N, QStringLiteral("PointValueSTDUse"), PointValueSTDUse);
    PointValueSTD = XMLReadFloat(N, QStringLiteral("PointValueSTD"), PointValueSTD, D);
    OriginTypeUse = XMLReadBool(N, QStringLiteral("OriginTypeUse"), OriginTypeUse);
    const int o = XMLReadInteger(N, QStringLiteral("OriginType"), int(TThemeOrigin::porManually));
    OriginType = TThemeOrigin(std::clamp(o, 0, int(TThemeOrigin::porExternalSampled)));
    Accepted = XMLReadBool(N, QStringLiteral("Accepted"), Accepted);
    ImportDescription = XMLReadString(N, QStringLiteral("ImportDescription"), ImportDescription);
    AcceptedUse = XMLReadBool(N, QStringLiteral("AcceptedUse"), AcceptedUse);
    Snapped = XMLReadBool(N, QStringLiteral("Snapped"), Snapped);
    SnappedUse = XMLReadBool(N, QStringLiteral("SnappedUse"), SnappedUse);
    ImportDescUse = XMLReadBool(N, QStringLiteral("ImportDescUse"), ImportDescUse);
    Region = XMLReadString(N, QStringLiteral("Region"), Region);
    Author = XMLReadString(N, QStringLiteral("Author"), Author);
    EditDate = XMLReadFloat(N, QStringLiteral("EditDate"), EditDate, D);
}
