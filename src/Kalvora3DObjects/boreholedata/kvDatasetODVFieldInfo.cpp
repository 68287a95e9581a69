/*
 * Stores three column maps in a project's XML and reads them back, and answers whether a map is
 * filled in and what a mapped column is called. Saving appends one child node under the caller's
 * node and writes each value below its own key; loading finds that child by name and reads the
 * same keys. The small helpers at the top do the work the three classes share: adding the node,
 * reading a value with the present one as fallback, numbering the keys of array entries and
 * looking up a header name. The key texts are the stored format, so a key changed in a SaveXML
 * must change in its LoadXML too, and projects already saved would no longer match it. Counts and
 * flags have to be read before the arrays whose length and presence they decide.
 */
#include "kvDatasetODVFieldInfo.h"

#include "kvDatasetWellsFieldInfo.h"
#include "kvErrors.h"
#include "qmXMLUtils.h"

#include <QLocale>

#include <optional>

namespace {
// A null parent gives a null element, which the SaveXML methods take as the sign to write nothing.
// The node is appended without looking for one of the same name, so saving twice under one parent
// leaves two of them.
QDomElement OdvFieldAddNode(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName)
{
    if (ParentNode.isNull())
        return {};
    QDomElement node = Doc.createElement(NodeName);
    ParentNode.appendChild(node);
    // QDomElement is a handle to shared data, so what callers write through the returned copy
    // lands in the document.
    return node;
}
// The present value goes in as the default, so a key that an older project lacks leaves the field
// as it was. ReadInt and ReadBool work the same way.
void OdvFieldReadString(const QDomElement &Node, const char *Key, QString &AValue)
{
    AValue = XMLReadString(Node, QString::fromLatin1(Key), AValue);
}
void ReadInt(const QDomElement &Node, const char *Key, int &AValue)
{
    AValue = XMLReadInteger(Node, QString::fromLatin1(Key), AValue);
}
void ReadBool(const QDomElement &Node, const char *Key, bool &AValue)
{
    AValue = XMLReadBool(Node, QString::fromLatin1(Key), AValue);
}
// Builds the key of one array entry from a zero-based index, with an underscore after the number:
// "ODVLayers_TimeArray_" and 3 give "ODVLayers_TimeArray_3_".
QString IndexedKey(const char *APrefix, std::size_t AIndex)
{
    return QString::fromLatin1(APrefix) + QString::number(AIndex) + QLatin1Char('_');
}
QString HeaderName(const QStringList &AHeader, int AColumn)
{
    // Columns that are not mapped hold -1 and so raise here too; callers check the column number
    // first. The test also keeps QStringList::at within its required range.
    if (AColumn < 0 || AColumn >= AHeader.size())
        throw EListError::IndexOutOfBounds(AColumn);
    return AHeader.at(AColumn);
}
// A gate time as written by this program ("."), or by older ones with the
// locale's separator (","); nullopt when it is no number.
std::optional<double> GateTime(const QString &AText)
{
    QString t = AText.trimmed();
    // The comma is replaced only when the text has no point: "0,0012" becomes "0.0012". A comma is
    // thus taken as the decimal sign, so "1,234" reads as 1.234 and not as 1234.
    if (!t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}
} // namespace

// ------------------------------------------------------------------ field map

bool TekKvDatasetODVLayerFieldInfo::HasValues() const
{
    // One name is enough, so true means that the map has been started, not that it is complete: a
    // map with just FieldNameLayerTop set passes. The names are not trimmed here, unlike in
    // HasGrouping, so a single space counts as a name.
    return !FieldNamePrimaryKey.isEmpty() || !FieldNameLayerKey.isEmpty() || !FieldNameXPosition.isEmpty()
           || !FieldNameYPosition.isEmpty() || !FieldNameElevation.isEmpty() || !FieldNameLayerTop.isEmpty()
           || !FieldNameLayerBottom.isEmpty() || !FieldNameLayerValue.isEmpty();
}

// The names are copied one by one, so a new column name has to be added here as well as in SaveXML
// and LoadXML. A null source leaves the map unchanged.
void TekKvDatasetODVLayerFieldInfo::Assign(const TekKvDatasetODVLayerFieldInfo *S)
{
    if (!S || S == this)
        return;
    FieldNamePrimaryKey = S->FieldNamePrimaryKey;
    FieldNameLayerKey = S->FieldNameLayerKey;
    FieldNameGroupKey = S->FieldNameGroupKey;
    FieldNameXPosition = S->FieldNameXPosition;
    FieldNameYPosition = S->FieldNameYPosition;
    FieldNameElevation = S->FieldNameElevation;
    FieldNameLayerTop = S->FieldNameLayerTop;
    FieldNameLayerBottom = S->FieldNameLayerBottom;
    FieldNameLayerValue = S->FieldNameLayerValue;
}

void TekKvDatasetODVLayerFieldInfo::AssignFromWellLayerFieldInfo(const TekKvDatasetWellsLayerFieldInfo *S)
{
    if (!S)
        return;
    FieldNamePrimaryKey = S->FieldNameWellKey;
    FieldNameLayerKey = S->FieldNameLayerIndex;
    FieldNameXPosition = S->FieldNameXPosition;
    FieldNameYPosition = S->FieldNameYPosition;
    FieldNameElevation = S->FieldNameElevation;
    FieldNameLayerTop = S->FieldNameLayerTop;
    FieldNameLayerBottom = S->FieldNameLayerBottom;
    FieldNameLayerValue = S->FieldNameRockSymbol;
    // Unlike Assign, this takes over the attribute-well flag along with the names.
    IsAttributeWell = S->IsAttributeWell;
}

void TekKvDatasetODVLayerFieldInfo::SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const
{
    const QDomElement n = OdvFieldAddNode(Doc, ParentNode, NodeName);
    if (n.isNull())
        return;
    XMLWriteString(n, QStringLiteral("ODVLayers_FieldNamePrimKey"), FieldNamePrimaryKey);
    XMLWriteString(n, QStringLiteral("ODVLayers_FieldNameLayerKey"), FieldNameLayerKey);
    XMLWriteString(n, QStringLiteral("ODVLayers_FieldNameGroupKey"), FieldNameGroupKey);
    XMLWriteString(n, QStringLiteral("ODVLayers_FieldNameXPosition"), FieldNameXPosition);
    XMLWriteString(n, QStringLiteral("ODVLayers_FieldNameYPosition"), FieldNameYPosition);
    XMLWriteString(n, QStringLiteral("ODVLayers_FieldNameElevation"), FieldNameElevation);
    XMLWriteString(n, QStringLiteral("ODVLayers_FieldNameLayerTop"), FieldNameLayerTop);
    XMLWriteString(n, QStringLiteral("ODVLayers_FieldNameLayerBottom"), FieldNameLayerBottom);
    XMLWriteString(n, QStringLiteral("ODVLayers_FieldNameLayerValue"), FieldNameLayerValue);
    // This key has the prefix WellLayers_ where the others have ODVLayers_; LoadXML reads it under
    // the same name.
    XMLWriteBool(n, QStringLiteral("WellLayers_IsAttributeWell"), IsAttributeWell);
}

void TekKvDatasetODVLayerFieldInfo::LoadXML(const QDomDocument &, const QDomElement &ParentNode,
                                            const QString &NodeName, QChar)
{
    const QDomElement n = XMLFindChildNode(ParentNode, NodeName);
    // Without the child node the map keeps all its present values; it is not reset to empty.
    if (n.isNull())
        return;
    OdvFieldReadString(n, "ODVLayers_FieldNamePrimKey", FieldNamePrimaryKey);
    OdvFieldReadString(n, "ODVLayers_FieldNameLayerKey", FieldNameLayerKey);
    OdvFieldReadString(n, "ODVLayers_FieldNameGroupKey", FieldNameGroupKey);
    OdvFieldReadString(n, "ODVLayers_FieldNameXPosition", FieldNameXPosition);
    OdvFieldReadString(n, "ODVLayers_FieldNameYPosition", FieldNameYPosition);
    OdvFieldReadString(n, "ODVLayers_FieldNameElevation", FieldNameElevation);
    OdvFieldReadString(n, "ODVLayers_FieldNameLayerTop", FieldNameLayerTop);
    OdvFieldReadString(n, "ODVLayers_FieldNameLayerBottom", FieldNameLayerBottom);
    OdvFieldReadString(n, "ODVLayers_FieldNameLayerValue", FieldNameLayerValue);
    ReadBool(n, "WellLayers_IsAttributeWell", IsAttributeWell);
}

// ------------------------------------------------------------------ layer columns

bool TekKvDatasetODVLayerColumnInfo::HasValues() const
{
    // Elevation, group and bottom columns are optional and not tested. The arrays need only be
    // non-empty: their lengths are not compared with NoLayers.
    return ColXPosition != -1 && ColYPosition != -1 && !FColLayerTopArray.empty() && !FColLayerValueArray.empty()
           && NoLayers != -1;
}

// Gives the distance between the columns of the first two layers: tops in columns 5, 8 and 11 give
// 3. Later entries are not looked at, so the step describes the whole array only if its columns
// are evenly spaced. The size test matters for the bottom array, which HasValues does not cover.
int TekKvDatasetODVLayerColumnInfo::GetColumnStep(const TArrayOfInteger &AArray) const
{
    if (!HasValues() || AArray.size() < 2)
        return -1;
    return AArray[1] - AArray[0];
}

QString TekKvDatasetODVLayerColumnInfo::GetFieldName(int AColumn) const
{
    return HeaderName(HeaderSL, AColumn);
}

void TekKvDatasetODVLayerColumnInfo::SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const
{
    const QDomElement n = OdvFieldAddNode(Doc, ParentNode, NodeName);
    if (n.isNull())
        return;
    XMLWriteInteger(n, QStringLiteral("ODVLayers_ColIndexKey"), ColIndexKey);
    XMLWriteInteger(n, QStringLiteral("ODVLayers_ColModelKey"), ColModelKey);
    // This key alone carries an extra F before its name; LoadXML expects it in that spelling.
    XMLWriteInteger(n, QStringLiteral("ODVLayers_FColXPosition"), ColXPosition);
    XMLWriteInteger(n, QStringLiteral("ODVLayers_ColYPosition"), ColYPosition);
    XMLWriteInteger(n, QStringLiteral("ODVLayers_ColElevation"), ColElevation);
    XMLWriteInteger(n, QStringLiteral("ODVLayers_ColGroupKey"), ColGroupKey);
    XMLWriteBool(n, QStringLiteral("ODVLayers_UseLayerBottoms"), UseLayerBottoms);
    XMLWriteBool(n, QStringLiteral("ODVLayers_IsDepths"), IsDepths);
    XMLWriteInteger(n, QStringLiteral("ODVLayers_NoLayers"), NoLayers);
    XMLWriteStrings(n, QStringLiteral("ODVLayers_HeaderList"), HeaderSL);
    // The arrays hold NoLayers entries when the map is in use; a shorter
    // array writes what it has.
    auto at = [](const TArrayOfInteger &A, std::size_t i) { return i < A.size() ? A[i] : -1; };
    // The test for NoLayers > 0 comes before the cast, since -1 turned into std::size_t would be a
    // huge count. With NoLayers 3 and tops {4, 5} the entries written are 4, 5 and -1.
    for (std::size_t i = 0; NoLayers > 0 && i < std::size_t(NoLayers); ++i) {
        XMLWriteInteger(n, IndexedKey("ODVLayers_ColLayerTopArray_", i), at(FColLayerTopArray, i));
        XMLWriteInteger(n, IndexedKey("ODVLayers_ColLayerValueArray_", i), at(FColLayerValueArray, i));
        if (UseLayerBottoms)
            XMLWriteInteger(n, IndexedKey("ODVLayers_ColLayerBottomArray_", i), at(FColLayerBottomArray, i));
    }
}

void TekKvDatasetODVLayerColumnInfo::LoadXML(const QDomDocument &, const QDomElement &ParentNode,
                                             const QString &NodeName, QChar)
{
    const QDomElement n = XMLFindChildNode(ParentNode, NodeName);
    if (n.isNull())
        return;
    ReadInt(n, "ODVLayers_ColIndexKey", ColIndexKey);
    ReadInt(n, "ODVLayers_ColModelKey", ColModelKey);
    ReadInt(n, "ODVLayers_FColXPosition", ColXPosition);
    ReadInt(n, "ODVLayers_ColYPosition", ColYPosition);
    ReadInt(n, "ODVLayers_ColElevation", ColElevation);
    ReadInt(n, "ODVLayers_ColGroupKey", ColGroupKey);
    ReadBool(n, "ODVLayers_UseLayerBottoms", UseLayerBottoms);
    ReadBool(n, "ODVLayers_IsDepths", IsDepths);
    ReadInt(n, "ODVLayers_NoLayers", NoLayers);
    // Empty names keep their place, so column numbers stay right.
    XMLReadStrings(n, QStringLiteral("ODVLayers_HeaderList"), HeaderSL);
    // A negative count means that no layers are set, and the arrays stay as they are. A count of 0
    // goes on and empties the top and value arrays, after which HasValues is false.
    if (NoLayers < 0)
        return;
    const std::size_t count = std::size_t(NoLayers);
    // The arrays are sized first so that the loop can write by index; an entry whose key is
    // missing ends up as -1, the mark for no column.
    FColLayerTopArray.assign(count, -1);
    FColLayerValueArray.assign(count, -1);
    if (UseLayerBottoms)
        FColLayerBottomArray.assign(count, -1);
    for (std::size_t i = 0; i < count; ++i) {
        FColLayerTopArray[i] = XMLReadInteger(n, IndexedKey("ODVLayers_ColLayerTopArray_", i), -1);
        FColLayerValueArray[i] = XMLReadInteger(n, IndexedKey("ODVLayers_ColLayerValueArray_", i), -1);
        if (UseLayerBottoms)
            FColLayerBottomArray[i] = XMLReadInteger(n, IndexedKey("ODVLayers_ColLayerBottomArray_", i), -1);
    }
}

// ------------------------------------------------------------------ data columns

bool TekKvDatasetODVDataColumnInfo::HasValues() const
{
    // Each data column needs its gate time, hence the equal sizes, and the first data group must
    // hold at least two values. The model key column is not required.
    return ColXPosition != -1 && ColYPosition != -1 && NoData1 >= 2 && !FColDataArray.empty()
           && FTimeArray.size() == FColDataArray.size();
}

QString TekKvDatasetODVDataColumnInfo::GetFieldName(int AColumn) const
{
    return HeaderName(HeaderSL, AColumn);
}

// Copies the whole map, header and gate times included, so the copy can be edited apart from its
// source. A new field must be added to this list by hand.
void TekKvDatasetODVDataColumnInfo::Assign(const TekKvDatasetODVDataColumnInfo *S)
{
    if (!S || S == this)
        return;
    ColModelKey = S->ColModelKey;
    ColXPosition = S->ColXPosition;
    ColYPosition = S->ColYPosition;
    FColDataArray = S->FColDataArray;
    TimeFile = S->TimeFile;
    FTimeArray = S->FTimeArray;
    TotalNoData = S->TotalNoData;
    NoData1 = S->NoData1;
    NoData2 = S->NoData2;
    NoData3 = S->NoData3;
    NoData4 = S->NoData4;
    NoData5 = S->NoData5;
    HeaderSL = S->HeaderSL;
    DataUnit = S->DataUnit;
}

// Some keys, such as ODVLayers_ColModelKey and ODVLayers_HeaderList, are also used by the layer
// column map, so the two maps need different node names under one parent.
void TekKvDatasetODVDataColumnInfo::SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const
{
    const QDomElement n = OdvFieldAddNode(Doc, ParentNode, NodeName);
    if (n.isNull())
        return;
    XMLWriteInteger(n, QStringLiteral("ODVLayers_ColModelKey"), ColModelKey);
    XMLWriteInteger(n, QStringLiteral("ODVLayers_ColXPosition"), ColXPosition);
    XMLWriteInteger(n, QStringLiteral("ODVLayers_ColYPosition"), ColYPosition);
    XMLWriteInteger(n, QStringLiteral("ODVLayers_TotalNoData"), TotalNoData);
    XMLWriteInteger(n, QStringLiteral("ODVLayers_NoData1"), NoData1);
    XMLWriteInteger(n, QStringLiteral("ODVLayers_NoData2"), NoData2);
    XMLWriteInteger(n, QStringLiteral("ODVLayers_NoData3"), NoData3);
    XMLWriteInteger(n, QStringLiteral("ODVLayers_NoData4"), NoData4);
    XMLWriteInteger(n, QStringLiteral("ODVLayers_NoData5"), NoData5);
    XMLWriteStrings(n, QStringLiteral("ODVLayers_HeaderList"), HeaderSL);
    XMLWriteString(n, QStringLiteral("ODVLayers_DataUnit"), DataUnit);
    XMLWriteString(n, QStringLiteral("ODVLayers_TimeFile"), TimeFile);
    // The loop runs over the array while LoadXML counts by TotalNoData, and SetColDataArray does
    // not update that number. Whoever sets the array must set TotalNoData to match: with 30
    // columns and a TotalNoData of 20, only the first 20 come back.
    for (std::size_t i = 0; i < FColDataArray.size(); ++i) {
        XMLWriteInteger(n, IndexedKey("ODVLayers_ColDataArray_", i), FColDataArray[i]);
        // A column without a gate time gets 1000.0, the same value LoadXML fills in for a missing
        // one.
        const double t = i < FTimeArray.size() ? FTimeArray[i] : 1000.0;
        XMLWriteFloatDecimals(n, IndexedKey("ODVLayers_TimeArray_", i), t, -1);
    }
}

void TekKvDatasetODVDataColumnInfo::LoadXML(const QDomDocument &, const QDomElement &ParentNode,
                                            const QString &NodeName, QChar)
{
    const QDomElement n = XMLFindChildNode(ParentNode, NodeName);
    if (n.isNull())
        return;
    ReadInt(n, "ODVLayers_ColModelKey", ColModelKey);
    ReadInt(n, "ODVLayers_ColXPosition", ColXPosition);
    ReadInt(n, "ODVLayers_ColYPosition", ColYPosition);
    ReadInt(n, "ODVLayers_TotalNoData", TotalNoData);
    ReadInt(n, "ODVLayers_NoData1", NoData1);
    ReadInt(n, "ODVLayers_NoData2", NoData2);
    ReadInt(n, "ODVLayers_NoData3", NoData3);
    ReadInt(n, "ODVLayers_NoData4", NoData4);
    ReadInt(n, "ODVLayers_NoData5", NoData5);
    XMLReadStrings(n, QStringLiteral("ODVLayers_HeaderList"), HeaderSL);
    OdvFieldReadString(n, "ODVLayers_DataUnit", DataUnit);
    OdvFieldReadString(n, "ODVLayers_TimeFile", TimeFile);
    if (TotalNoData < 0)
        return;
    const std::size_t count = std::size_t(TotalNoData);
    FColDataArray.assign(count, -1);
    // Both arrays get the same length, which HasValues relies on.
    FTimeArray.assign(count, 1000.0);
    for (std::size_t i = 0; i < count; ++i) {
        FColDataArray[i] = XMLReadInteger(n, IndexedKey("ODVLayers_ColDataArray_", i), -1);
        // The time is read as text and not as a number so that GateTime can accept either decimal
        // sign; the separator passed to this method plays no part.
        const QString text = XMLReadString(n, IndexedKey("ODVLayers_TimeArray_", i), QString());
        if (text.trimmed().isEmpty())
            continue;
        const std::optional<double> v = GateTime(text);
        // A blank time keeps the 1000.0 set above, but text that is no number stops the load. By
        // then the fields and the earlier entries have already been overwritten, so after this
        // exception the map is a mix and should not be used as loaded.
        if (!v)
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        FTimeArray[i] = *v;
    }
}
