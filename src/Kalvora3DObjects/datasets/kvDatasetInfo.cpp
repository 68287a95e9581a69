/*
 * Holds the settings a dataset keeps about portal items, log types, a table of another source and
 * the columns of a voxel table, and moves them to and from XML. Each SaveXML appends a new child
 * node to the given parent, and the matching LoadXML looks that node up again by the same name. If
 * the node is absent, the classes with single fields keep their current values, whereas the log
 * list ends up empty. The portal settings also translate their coordinate mode into the column
 * names that queries use.
 */
#include "kvDatasetInfo.h"

#include "kvUserQuestion.h"
#include "qmXMLUtils.h"

// ---------------------------------------------------------------------------
// TekKvDatasetNbPortalSettings

QString TekKvDatasetNbPortalSettings::FieldFor(const char *Original, const char *Portal, const char *Getter) const
{
    // X_Field, for example, yields "x" in cmOriginal and "portalx" in cmPortal. cmTransform has no
    // columns of its own and takes the default branch. The message appears on every call, so
    // asking for X and Y in that mode shows two, and the caller has to handle the empty name.
    switch (CoordMode) {
    case TNbCoordMode::cmOriginal: return QString::fromLatin1(Original);
    case TNbCoordMode::cmPortal: return QString::fromLatin1(Portal);
    default:
        AskUser(QStringLiteral("coord mode not supported in %1").arg(QLatin1String(Getter)), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return QString();
    }
}

// The third argument serves only as text in the message for an unsupported mode; it does not
// influence which column is chosen.
QString TekKvDatasetNbPortalSettings::X_Field() const
{
    return FieldFor("x", "portalx", "GetXField");
}
QString TekKvDatasetNbPortalSettings::Y_Field() const
{
    return FieldFor("y", "portaly", "GetYField");
}
QString TekKvDatasetNbPortalSettings::MinX_Field() const
{
    return FieldFor("minx", "minportalx", "GetMinXField");
}
QString TekKvDatasetNbPortalSettings::MaxX_Field() const
{
    return FieldFor("maxx", "maxportalx", "GetMaxXField");
}
QString TekKvDatasetNbPortalSettings::MinY_Field() const
{
    return FieldFor("miny", "minportaly", "GetMinYField");
}
QString TekKvDatasetNbPortalSettings::MaxY_Field() const
{
    return FieldFor("maxy", "maxportaly", "GetMaxYField");
}

// Copies field by field, so a field not listed here keeps the target's value.
void TekKvDatasetNbPortalSettings::Assign(const TekKvDatasetNbPortalSettings &Other)
{
    FIDList = Other.FIDList;
    FLogNames = Other.FLogNames;
    PortalID = Other.PortalID;
    PortalEPSG = Other.PortalEPSG;
    CoordMode = Other.CoordMode;
    ZIsDepth = Other.ZIsDepth;
    PointsHasInt = Other.PointsHasInt;
    PointsHasDouble = Other.PointsHasDouble;
    PointsHasString = Other.PointsHasString;
    Name = Other.Name;
    DataType = Other.DataType;
    Description = Other.Description;
}

void TekKvDatasetNbPortalSettings::SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const
{
    // A new node is appended on each call without looking for an existing one, so saving twice
    // into the same parent leaves two nodes of that name.
    QDomElement node = Doc.createElement(NodeName);
    ParentNode.appendChild(node);
    XMLWriteStrings(node, QStringLiteral("NbPortal_IDList"), FIDList);
    XMLWriteStrings(node, QStringLiteral("NbPortal_LogNames"), FLogNames);
    XMLWriteInteger(node, QStringLiteral("NbPortal_ID"), PortalID);
    XMLWriteInteger(node, QStringLiteral("NbPortal_EPSG"), PortalEPSG);
    // The mode is stored as its number, which makes the order of TNbCoordMode part of the file
    // format: inserting a value before cmTransform would change the meaning of saved projects.
    XMLWriteInteger(node, QStringLiteral("NbPortal_CoordMode"), int(CoordMode));
    XMLWriteBool(node, QStringLiteral("NbPortal_ZIsDepth"), ZIsDepth);
    XMLWriteBool(node, QStringLiteral("NbPortal_PointsHasInt"), PointsHasInt);
    XMLWriteBool(node, QStringLiteral("NbPortal_PointsHasDouble"), PointsHasDouble);
    XMLWriteBool(node, QStringLiteral("NbPortal_PointsHasString"), PointsHasString);
    XMLWriteString(node, QStringLiteral("NbPortal_DataType"), DataType);
    // LoadXML reads this key with exactly the same spelling. Changing it in one place only would
    // lose the description, and changing it in both would lose those already saved.
    XMLWriteString(node, QStringLiteral("NbPortal_Decsription"), Description);
    XMLWriteString(node, QStringLiteral("NbPortal_Name"), Name);
}

void TekKvDatasetNbPortalSettings::LoadXML(const QDomDocument &, const QDomElement &ParentNode, const QString &NodeName)
{
    const QDomElement node = XMLFindChildNode(ParentNode, NodeName);
    if (node.isNull())
        return;
    // Empty entries are dropped after reading, so "12", "", "15" becomes "12", "15" and users of
    // the lists do not meet blank names.
    auto readList = [&](const QString &key, QStringList &list) {
        XMLReadStrings(node, key, list);
        list.removeAll(QString());
    };
    readList(QStringLiteral("NbPortal_IDList"), FIDList);
    readList(QStringLiteral("NbPortal_LogNames"), FLogNames);
    PortalID = XMLReadInteger(node, QStringLiteral("NbPortal_ID"), PortalID);
    PortalEPSG = XMLReadInteger(node, QStringLiteral("NbPortal_EPSG"), PortalEPSG);
    // Unlike the other single values, a missing mode falls back to cmOriginal and not to the
    // current one.
    const int mode = XMLReadInteger(node, QStringLiteral("NbPortal_CoordMode"), int(TNbCoordMode::cmOriginal));
    // The number is checked before the cast because a file can contain any integer: 0 to 2 are
    // accepted, while -1 or 3 give cmOriginal.
    CoordMode = (mode >= 0 && mode <= int(TNbCoordMode::cmTransform)) ? TNbCoordMode(mode) : TNbCoordMode::cmOriginal;
    ZIsDepth = XMLReadBool(node, QStringLiteral("NbPortal_ZIsDepth"), ZIsDepth);
    PointsHasInt = XMLReadBool(node, QStringLiteral("NbPortal_PointsHasInt"), PointsHasInt);
    PointsHasDouble = XMLReadBool(node, QStringLiteral("NbPortal_PointsHasDouble"), PointsHasDouble);
    PointsHasString = XMLReadBool(node, QStringLiteral("NbPortal_PointsHasString"), PointsHasString);
    DataType = XMLReadString(node, QStringLiteral("NbPortal_DataType"), DataType);
    Description = XMLReadString(node, QStringLiteral("NbPortal_Decsription"), Description);
    Name = XMLReadString(node, QStringLiteral("NbPortal_Name"), Name);
}

// ---------------------------------------------------------------------------
// TekGerdaLogInfos

int TekGerdaLogInfos::Add(std::unique_ptr<TekGerdaLogInfo> Item)
{
    // The list takes ownership and the result is the index of the new entry: adding to a list of
    // two returns 2.
    FItems.push_back(std::move(Item));
    return Count() - 1;
}

TekGerdaLogInfo *TekGerdaLogInfos::AddNew(const QString &ALogType, const QString &ALogName)
{
    auto item = std::make_unique<TekGerdaLogInfo>();
    item->LogType = ALogType;
    item->LogName = ALogName;
    // The pointer is taken before the move, which leaves item empty. It stays valid while the
    // vector grows, because the entries are separate heap objects, but not after Clear, Assign or
    // LoadXML.
    TekGerdaLogInfo *p = item.get();
    Add(std::move(item));
    return p;
}

void TekGerdaLogInfos::Assign(const TekGerdaLogInfos &Other)
{
    // Without this test, assigning a list to itself would clear the entries before they could be
    // copied.
    if (&Other == this)
        return;
    Clear();
    // New entries are created, so the two lists share no objects and can be changed independently.
    for (const auto &i : Other.FItems)
        AddNew(i->LogType, i->LogName);
}

void TekGerdaLogInfos::SaveXML(QDomDocument &Doc, QDomElement &ParentNode) const
{
    // The enclosing node is written for an empty list too, with no children.
    QDomElement list = Doc.createElement(QStringLiteral("GerdaLogInfos"));
    ParentNode.appendChild(list);
    for (const auto &i : FItems) {
        QDomElement item = Doc.createElement(QStringLiteral("GerdaLogInfo"));
        list.appendChild(item);
        XMLWriteString(item, QStringLiteral("LogType"), i->LogType);
        XMLWriteString(item, QStringLiteral("LogName"), i->LogName);
    }
}

void TekGerdaLogInfos::LoadXML(const QDomDocument &, const QDomElement &ParentNode, QChar)
{
    // Clearing comes before the lookup, so a project without the node yields an empty list and
    // does not keep entries from before. It also prevents repeated loads from adding up.
    Clear();
    const QDomElement list = XMLFindChildNode(ParentNode, QStringLiteral("GerdaLogInfos"));
    if (list.isNull())
        return;
    // Every child element becomes an entry, whatever its tag, in document order; a missing LogType
    // or LogName is read with an empty default.
    for (QDomElement c = list.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        AddNew(XMLReadString(c, QStringLiteral("LogType"), QString()),
               XMLReadString(c, QStringLiteral("LogName"), QString()));
}

// ---------------------------------------------------------------------------
// TekKvSubSourceInfo

void TekKvSubSourceInfo::Assign(const TekKvSubSourceInfo *Other)
{
    // A null Other leaves the reference unchanged.
    if (!Other)
        return;
    SourceName = Other->SourceName;
    TableName = Other->TableName;
    SourceTypeSet = Other->SourceTypeSet;
}

// Only the two names are stored. SourceTypeSet is not part of the node, so after LoadXML it still
// has the value the object had before.
void TekKvSubSourceInfo::SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const
{
    QDomElement node = Doc.createElement(NodeName);
    ParentNode.appendChild(node);
    XMLWriteString(node, QStringLiteral("SourceName"), SourceName);
    XMLWriteString(node, QStringLiteral("TableName"), TableName);
}

void TekKvSubSourceInfo::LoadXML(const QDomDocument &, const QDomElement &ParentNode, const QString &NodeName)
{
    const QDomElement node = XMLFindChildNode(ParentNode, NodeName);
    if (node.isNull())
        return;
    SourceName = XMLReadString(node, QStringLiteral("SourceName"), SourceName);
    TableName = XMLReadString(node, QStringLiteral("TableName"), TableName);
}

// ---------------------------------------------------------------------------
// TekDSSetTabular

void TekDSSetTabular::Assign(const TekDSSetTabular *Other)
{
    // The whole object is copied by the implicit assignment operator, so a new member is included
    // without a change here, though SaveXML and LoadXML need their own line for it.
    if (Other && Other != this)
        *this = *Other;
}

void TekDSSetTabular::SaveXML(QDomDocument &Doc, QDomElement &DatasetNode, const QString &NodeName) const
{
    QDomElement node = Doc.createElement(NodeName);
    DatasetNode.appendChild(node);
    XMLWriteString(node, QStringLiteral("FieldNameID"), FieldNameID);
    XMLWriteString(node, QStringLiteral("FieldNameX"), FieldNameX);
    XMLWriteString(node, QStringLiteral("FieldNameY"), FieldNameY);
    XMLWriteString(node, QStringLiteral("FieldNameZ"), FieldNameZ);
    XMLWriteString(node, QStringLiteral("FieldNameDX"), FieldNameDX);
    XMLWriteString(node, QStringLiteral("FieldNameDY"), FieldNameDY);
    XMLWriteString(node, QStringLiteral("FieldNameDZ"), FieldNameDZ);
    XMLWriteString(node, QStringLiteral("Fields"), Fields);
    XMLWriteString(node, QStringLiteral("From"), From);
    XMLWriteString(node, QStringLiteral("SQLWhere"), SQLWhere);
}

// There are two kinds of defaults. A missing FieldNameX keeps the current name, "X" in a new
// object, while a missing FieldNameDX becomes empty although the member starts as "DX". An empty
// size name thus stands for a table without that column.
void TekDSSetTabular::LoadXML(const QDomDocument &, const QDomElement &DatasetNode, const QString &NodeName)
{
    const QDomElement node = XMLFindChildNode(DatasetNode, NodeName);
    if (node.isNull())
        return;
    FieldNameID = XMLReadString(node, QStringLiteral("FieldNameID"), FieldNameID);
    FieldNameX = XMLReadString(node, QStringLiteral("FieldNameX"), FieldNameX);
    FieldNameY = XMLReadString(node, QStringLiteral("FieldNameY"), FieldNameY);
    FieldNameZ = XMLReadString(node, QStringLiteral("FieldNameZ"), FieldNameZ);
    // Tables saved without size columns have none.
    FieldNameDX = XMLReadString(node, QStringLiteral("FieldNameDX"), QString());
    FieldNameDY = XMLReadString(node, QStringLiteral("FieldNameDY"), QString());
    FieldNameDZ = XMLReadString(node, QStringLiteral("FieldNameDZ"), QString());
    Fields = XMLReadString(node, QStringLiteral("Fields"), Fields);
    From = XMLReadString(node, QStringLiteral("From"), From);
    SQLWhere = XMLReadString(node, QStringLiteral("SQLWhere"), SQLWhere);
}
