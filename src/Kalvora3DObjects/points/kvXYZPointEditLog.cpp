#include "kvXYZPointEditLog.h"

#include "qmXMLUtils.h"

#include <QDomDocument>

QString OperationAsText(TekXYZPointEditOperation AOperation)
{
    switch (AOperation) {
    case TekXYZPointEditOperation::peoInsert: return QStringLiteral("Ins");
    case TekXYZPointEditOperation::peoDelete: return QStringLiteral("Del");
    case TekXYZPointEditOperation::peoMove: return QStringLiteral("Mov");
    case TekXYZPointEditOperation::peoAttrChange: return QStringLiteral("Att");
    }
    return {};
}

void TekKvEditLogEntryPoint::InitFromPoint(const TekXYZPoint &APoint)
{
    UIDStr = APoint.Uid.toString(QUuid::WithBraces);
    IDStr = APoint.IDStr;
    Easting = APoint.Easting;
    Northing = APoint.Northing;
    Elevation = APoint.Elevation;
    EastingDiff = NorthingDiff = ElevationDiff = 0;
    SnapID = APoint.SnapID;
    SnapType = APoint.SnapType;
    OriginType = APoint.OriginType;
    Accepted = APoint.Accepted;
    ImportDescription = APoint.ImportDescription;
    Author = APoint.Author;
    EditDate = APoint.EditDate;
}

void TekKvEditLogEntryPoint::SaveXML(QDomDocument &, QDomElement N, TekXYZPointEditOperation AOperation) const
{
    using Op = TekXYZPointEditOperation;
    XMLWriteString(N, QStringLiteral("UID"), UIDStr);
    XMLWriteString(N, QStringLiteral("ID"), IDStr);
    XMLWriteFloatDecimals(N, QStringLiteral("X"), Easting, 2);
    XMLWriteFloatDecimals(N, QStringLiteral("Y"), Northing, 2);
    XMLWriteFloatDecimals(N, QStringLiteral("Z"), Elevation, 2);
    if (AOperation == Op::peoInsert || AOperation == Op::peoDelete) {
        XMLWriteString(N, QStringLiteral("SnapID"), SnapID);
        XMLWriteInteger(N, QStringLiteral("SnapType"), SnapType);
        XMLWriteInteger(N, QStringLiteral("OriginType"), int(OriginType));
        XMLWriteBool(N, QStringLiteral("Accepted"), Accepted);
    }
    if (AOperation == Op::peoMove) {
        XMLWriteFloatDecimals(N, QStringLiteral("DX"), EastingDiff, 2);
        XMLWriteFloatDecimals(N, QStringLiteral("DY"), NorthingDiff, 2);
        XMLWriteFloatDecimals(N, QStringLiteral("DZ"), ElevationDiff, 2);
    }
    if (AOperation == Op::peoAttrChange) {
        XMLWriteString(N, QStringLiteral("FieldName"), FieldName);
        XMLWriteString(N, QStringLiteral("FieldValueOld"), FieldValueOld);
        XMLWriteString(N, QStringLiteral("FieldValueNew"), FieldValueNew);
    }
    XMLWriteString(N, QStringLiteral("ImportDescription"), ImportDescription);
    XMLWriteString(N, QStringLiteral("author"), Author);
    XMLWriteFloat(N, QStringLiteral("editdate"), EditDate);
}

TekKvEditLogEntryPoint &TekKvEditLogEntryPoints::AddNew()
{
    FItems.push_back(std::make_unique<TekKvEditLogEntryPoint>());
    return *FItems.back();
}

void TekKvEditLogEntryPoints::SaveXML(QDomDocument &XMLDocument, QDomElement ParentNode, const QString &NodeName,
                                      TekXYZPointEditOperation AOperation) const
{
    QDomElement list = XMLDocument.createElement(NodeName);
    ParentNode.appendChild(list);
    for (const auto &p : FItems) {
        QDomElement n = XMLDocument.createElement(QStringLiteral("Point"));
        list.appendChild(n);
        p->SaveXML(XMLDocument, n, AOperation);
    }
}

void TekXYZPointEditLogData::SaveXML(QDomDocument &XMLDocument, QDomElement LogEntryNode) const
{
    XMLWriteInteger(LogEntryNode, QStringLiteral("Operation"), int(EditOperation));
    XMLWriteString(LogEntryNode, QStringLiteral("OperationTxt"), OperationAsText(EditOperation));
    LogEntryPoints.SaveXML(XMLDocument, LogEntryNode, QStringLiteral("Points"), EditOperation);
}
