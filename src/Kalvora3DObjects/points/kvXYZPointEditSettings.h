#pragma once
// The two settings objects a point set owns for editing: the edit settings
// (attributes of new points, fast insertion, snapping, move steps, automatic
// local re-interpolation) and the select settings (the criteria of the point
// selection dialog). Both are stored in the set's object XML.
#include "kvColor.h"
#include "kvXYZPoint.h"

#include <QChar>
#include <QString>

class QDomDocument;
class QDomElement;

class TekXYZEditSettings
{
public:
    TekXYZEditSettings();

    TColor SelectedColor = clAqua;
    double IncrementXY = 10;
    double IncrementZ = 1;
    int NewPointType = 0;
    int NewPointQuality = 0;
    double NewPointElevationSTD = 0.01;
    double NewPointMapElevation = 0;
    double NewPointValueSTD = 0.0001;
    double NewPointValue = 0;
    bool NewPointFastProfile = true;
    bool NewPointFastMap = true;
    bool NewPointFast3D = true;
    double NewPointMinDistance = 0;
    bool NewPointLayerSymbol = false;
    bool SnapActive = true;
    bool SnapXYZ = true;
    bool InheritSnapID = false;
    bool SnapXYZSTD = false;
    bool SnapWellXY = true;
    bool SnapWellLayer = true;
    bool SnapWellSTD = false;
    double SnapWellLayerDistance = 100;
    bool SnapODVXY = true;
    bool SnapODVLayer = true;
    double SnapODVLayerDistance = 100;
    bool SnapODVSTD = false;
    bool InterpAuto = false;
    QString SurfaceName;
    double Offset = 0;
    bool FixedMapElevation = true;
    // The current user; not stored.
    QString Author;

    void Assign(const TekXYZEditSettings &AOther) { *this = AOther; }
    void SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName) const;
    // Nothing happens without the node; a missing key keeps its value.
    void LoadXML(const QDomElement &ParentNode, const QString &NodeName, QChar AXMLDecimalSep);
};

class TekXYZSelectSettings
{
public:
    double ElevationSTD = 0.001;
    bool ElevationSTDUse = false;
    double PointValueSTD = 0;
    bool PointValueSTDUse = false;
    double PointValue = 0;
    bool PointValueUse = false;
    bool PointTypeUse = false;
    int PointType = 0;
    bool QualityUse = false;
    int Quality = 0;
    bool EastingUse = false;
    double EastingMin = 0, EastingMax = 0;
    bool NorthingUse = false;
    double NorthingMin = 0, NorthingMax = 0;
    bool ElevationUse = false;
    double ElevationMax = 0, ElevationMin = 0;
    bool RemarkUse = false;
    QString Remark;
    bool OriginTypeUse = false;
    TThemeOrigin OriginType = TThemeOrigin::porManually;
    bool AcceptedUse = false;
    bool Accepted = false;
    bool ImportDescUse = false;
    bool SnappedUse = false;
    bool Snapped = false;
    QString ImportDescription;
    // Display name of a fence region the points must lie in; empty for none.
    QString Region;
    QString Author;
    double EditDate = 0;

    // Whether the point passes every active test (the region is not tested here).
    bool Matches(const TekXYZPoint &APoint) const;

    void SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomElement &ParentNode, const QString &NodeName, QChar AXMLDecimalSep);
};
