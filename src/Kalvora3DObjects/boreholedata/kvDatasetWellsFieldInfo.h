#pragma once
// Which columns of which table hold the values a wells dataset reads: the
// layer (lithology) map, the screen map, the water-level map and the
// inclination map. An empty name means "not mapped". Each map knows when it
// has enough names, keeps itself in a child node of the dataset's XML node,
// copies itself, and has the column names of the national borehole schema
// and of the cloud portal as presets.
#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>
#include <QUuid>

class TekKvDatasetNbPortalSettings;

class TekKvDatasetWellsLayerFieldInfo
{
public:
    QString FieldNameWellKey;
    QString FieldNameLabelID;
    QString FieldNameLayerIndex;
    QString FieldNameElevation;
    QString FieldNameLayerTop;
    QString FieldNameLayerBottom;
    QString FieldNameRockSymbol;
    QString FieldNameXPosition;
    QString FieldNameYPosition;
    QString FieldNameDescription;
    QString FieldNamePurpose;
    QString FieldNameDrillDate;
    bool IsAttributeWell = false;
    // Not kept in XML and not copied.
    int AttributeWellOffset = 0;

    const QStringList &NumberAttributes() const { return FNumberAttributes; }
    void SetNumberAttributes(const QStringList &AValue) { FNumberAttributes = AValue; }
    const QStringList &CategoriAttributes() const { return FCategoriAttributes; }
    void SetCategoriAttributes(const QStringList &AValue) { FCategoriAttributes = AValue; }
    const QUuid &AttributeWellGroupGUID() const { return FAttributeWellGroupGUID; }
    void SetAttributeWellGroupGUID(const QUuid &AValue) { FAttributeWellGroupGUID = AValue; }

    bool HasValues() const;
    bool HasDescription() const { return !FieldNameDescription.isEmpty(); }
    bool HasAttribValues() const;

    void Assign(const TekKvDatasetWellsLayerFieldInfo *ASource);
    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, const QString &NodeName, QChar DecimalSep);
    void SetJupiterFieldNames();
    // The same names with and without stratigraphy.
    void SetNbPortalFieldNames(bool AIsStratigraphy, const TekKvDatasetNbPortalSettings &ASettings);
    // This map holds the attribute lists as they were, ASource as they are
    // now: names to keep, to delete and to add ("name=N" numeric, "name=C"
    // category). Names compare without regard to case.
    void GetAttributeWellDifferences(const TekKvDatasetWellsLayerFieldInfo *ASource, QStringList &AUpdateDatasets,
                                     QStringList &ADeleteDatesets, QStringList &AAddDatasets) const;

private:
    QStringList FNumberAttributes;
    QStringList FCategoriAttributes;
    QUuid FAttributeWellGroupGUID;
};

class TekKvDatasetWellsFilterFieldInfo
{
public:
    QString FieldNameWellKey;
    QString FieldNameFilterIndex;
    QString FieldNameFilterTop;
    QString FieldNameFilterBottom;
    QString FieldNameXPosition;
    QString FieldNameYPosition;
    QString FieldNameFilterIntakeNumber;

    bool HasValues() const { return !FieldNameWellKey.isEmpty() || !FieldNameFilterIndex.isEmpty(); }
    void Assign(const TekKvDatasetWellsFilterFieldInfo *ASource);
    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, const QString &NodeName, QChar DecimalSep);
    void SetJupiterFieldNames();
    void SetNbPortalFieldNames();
};

class TekKvDatasetWellsWaterLevelsFieldInfo
{
public:
    QString FieldNameWellKey;
    QString FieldNameIntakeIndex;
    QString FieldNameTimeOfMeasurement;
    QString FieldNameWaterLevel;
    QString FieldNameXPosition;
    QString FieldNameYPosition;
    QString FieldNameFilterIndex;
    bool IsElevation = true;

    bool HasValues() const { return !FieldNameWellKey.isEmpty() || !FieldNameWaterLevel.isEmpty(); }
    bool HasTimes() const { return !FieldNameTimeOfMeasurement.isEmpty(); }
    bool HasFilterIndex() const { return !FieldNameFilterIndex.isEmpty(); }
    void Assign(const TekKvDatasetWellsWaterLevelsFieldInfo *ASource);
    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, const QString &NodeName, QChar DecimalSep);
    void SetJupiterFieldNames();
    void SetNbPortalFieldNames();
};

class TekKvDatasetWellsInclinationsFieldInfo
{
public:
    QString FieldNameWellKey;
    QString FieldNameDirection;
    QString FieldNameAngle;
    QString FieldNameXPosition;
    QString FieldNameYPosition;

    bool HasValues() const;
    void Assign(const TekKvDatasetWellsInclinationsFieldInfo *ASource);
    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, const QString &NodeName, QChar DecimalSep);
    void SetNbPortalFieldNames();
};
