#pragma once
// Small value classes a dataset owns and keeps inside its XML node: what it
// knows of the cloud-portal items it reads, the log types of a log dataset,
// a reference to a table of another source, and the column set of a voxel table.
#include "kvSource.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

enum class TNbCoordMode { cmOriginal, cmPortal, cmTransform };

class TekKvDatasetNbPortalSettings
{
public:
    const QStringList &IDList() const { return FIDList; }
    void SetIDList(const QStringList &Value) { FIDList = Value; }
    const QStringList &LogNames() const { return FLogNames; }
    void SetLogNames(const QStringList &Value) { FLogNames = Value; }

    int PortalID = 0;
    int PortalEPSG = -1;
    TNbCoordMode CoordMode = TNbCoordMode::cmOriginal;
    bool ZIsDepth = true;
    bool PointsHasInt = false;
    bool PointsHasDouble = false;
    bool PointsHasString = false;
    QString DataType;
    QString Description;
    QString Name;
    bool IsPublished = false;

    // Coordinate column names of CoordMode; an unsupported mode tells the
    // user and answers an empty name.
    QString X_Field() const;
    QString Y_Field() const;
    QString MinX_Field() const;
    QString MaxX_Field() const;
    QString MinY_Field() const;
    QString MaxY_Field() const;

    void Assign(const TekKvDatasetNbPortalSettings &Other);
    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, const QString &NodeName);

private:
    QString FieldFor(const char *Original, const char *Portal, const char *Getter) const;
    QStringList FIDList;
    QStringList FLogNames;
};

class TekGerdaLogInfo
{
public:
    QString LogType;
    QString LogName;
};

class TekGerdaLogInfos
{
public:
    int Count() const { return int(FItems.size()); }
    TekGerdaLogInfo *Items(int Index) const { return FItems.at(size_t(Index)).get(); }
    int Add(std::unique_ptr<TekGerdaLogInfo> Item);
    TekGerdaLogInfo *AddNew(const QString &ALogType, const QString &ALogName);
    void Clear() { FItems.clear(); }
    void Assign(const TekGerdaLogInfos &Other);
    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode) const;
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, QChar DecimalSep);

private:
    std::vector<std::unique_ptr<TekGerdaLogInfo>> FItems;
};

class TekKvSubSourceInfo
{
public:
    QString SourceName;
    QString TableName;
    TekKvSourceTypeSet SourceTypeSet;

    void Assign(const TekKvSubSourceInfo *Other);
    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, const QString &NodeName);
};

// Column set of a voxel table. From, the field names and SQLWhere come from
// project files: statements treat them as identifiers and read-only filter text.
class TekDSSetTabular
{
public:
    QString FieldNameID = QStringLiteral("ID");
    QString FieldNameX = QStringLiteral("X");
    QString FieldNameY = QStringLiteral("Y");
    QString FieldNameZ = QStringLiteral("Z");
    QString FieldNameDX = QStringLiteral("DX");
    QString FieldNameDY = QStringLiteral("DY");
    QString FieldNameDZ = QStringLiteral("DZ");
    QString Fields = QStringLiteral("*");
    QString From = QStringLiteral("TableName");
    QString SQLWhere;

    void Assign(const TekDSSetTabular *Other);
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, const QString &NodeName);
};
