/*
 * Writes the trace-reading options of a SEG-Y source to its project node and reads them back under
 * the same element names. Both methods let the base class handle the common part first.
 */
#include "kvSourceSegy.h"

#include "qmXMLUtils.h"

#include <QDomElement>

TekKvSourceFileSegy::TekKvSourceFileSegy()
{
    FSourceType = TekKvSourceType::stFileSegy;
}

void TekKvSourceFileSegy::SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode)
{
    TekKvSource::SaveXML(AXMLDocument, ASourceNode);
    XMLWriteBool(ASourceNode, QStringLiteral("IsBigEndian"), FIsBigEndian);
    XMLWriteBool(ASourceNode, QStringLiteral("UseGroupXYCoords"), FUseGroupXYCoords);
    XMLWriteBool(ASourceNode, QStringLiteral("TransformCoords"), FTransformCoords);
    XMLWriteInteger(ASourceNode, QStringLiteral("FromEPSG"), FFromEPSG);
    XMLWriteInteger(ASourceNode, QStringLiteral("ToEPSG"), FToEPSG);
}

void TekKvSourceFileSegy::LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep)
{
    TekKvSource::LoadXML(AXMLDocument, ASourceNode, AXMLDecimalSep);
    // Each current value doubles as the fallback, so in a newly made source a missing IsBigEndian
    // leaves true and a missing FromEPSG or ToEPSG leaves -1.
    FIsBigEndian = XMLReadBool(ASourceNode, QStringLiteral("IsBigEndian"), FIsBigEndian);
    FUseGroupXYCoords = XMLReadBool(ASourceNode, QStringLiteral("UseGroupXYCoords"), FUseGroupXYCoords);
    FTransformCoords = XMLReadBool(ASourceNode, QStringLiteral("TransformCoords"), FTransformCoords);
    FFromEPSG = XMLReadInteger(ASourceNode, QStringLiteral("FromEPSG"), FFromEPSG);
    FToEPSG = XMLReadInteger(ASourceNode, QStringLiteral("ToEPSG"), FToEPSG);
}
