/*
 * Fills, copies, stores and compares the column maps of a wells dataset. A preset writes the known
 * names of a schema, LoadXML takes over stored names, and SaveXML writes them back under the same
 * keys, so the key strings of such a pair must stay equal. The statement generators of the dataset
 * read the names and, for the two known schemas, call the presets first so that the map agrees
 * with the table being read. The maps share no state; file-local helpers carry the XML traffic and
 * the comparison of attribute lists.
 */
#include "kvDatasetWellsFieldInfo.h"

#include "kvDatasetInfo.h"
#include "qmXMLUtils.h"

namespace {
// Gives a null element when the parent is null; the SaveXML methods test for that and write
// nothing. QDomElement is a handle on shared data, so filling the returned copy fills the node in
// the document.
QDomElement AddNode(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName)
{
    if (ParentNode.isNull())
        return {};
    QDomElement node = Doc.createElement(NodeName);
    // createElement alone does not place the element in the tree; without this append the node
    // would be missing from the saved XML.
    ParentNode.appendChild(node);
    return node;
}
void ReadString(const QDomElement &Node, const char *Key, QString &AValue)
{
    // The current value goes in as the fallback and the result overwrites it, so a name set before
    // loading is what a node without this key hands back.
    AValue = XMLReadString(Node, QString::fromLatin1(Key), AValue);
}
void WriteString(const QDomElement &Node, const char *Key, const QString &AValue)
{
    XMLWriteString(Node, QString::fromLatin1(Key), AValue);
}
// Adds each name of AOld to AKeep when ANew holds it, else to ADelete; each
// name of ANew that AOld lacks goes to AAdd as "name=AKind".
void Differences(const QStringList &AOld, const QStringList &ANew, const QString &AKind, QStringList &AKeep,
                 QStringList &ADelete, QStringList &AAdd)
{
    // With AOld = {Cl, NO3}, ANew = {cl, Fe} and AKind = N, this loop puts Cl in AKeep and NO3 in
    // ADelete. A kept name has the spelling of AOld, not that of ANew.
    for (const QString &n : AOld)
        (ANew.contains(n, Qt::CaseInsensitive) ? AKeep : ADelete) << n;
    // In the same example cl is found in AOld and passed over, and Fe goes to AAdd as Fe=N.
    for (const QString &n : ANew)
        if (!AOld.contains(n, Qt::CaseInsensitive))
            AAdd << n + QLatin1Char('=') + AKind;
}
} // namespace

// ------------------------------------------------------------------ layers

bool TekKvDatasetWellsLayerFieldInfo::HasValues() const
{
    // One filled name is enough for true. The label, description, purpose and drill date names are
    // not looked at, so a map holding only a description counts as having no values.
    return !FieldNameWellKey.isEmpty() || !FieldNameLayerIndex.isEmpty() || !FieldNameXPosition.isEmpty()
           || !FieldNameYPosition.isEmpty() || !FieldNameElevation.isEmpty() || !FieldNameLayerTop.isEmpty()
           || !FieldNameLayerBottom.isEmpty() || !FieldNameRockSymbol.isEmpty();
}

// Looks at five of the names that HasValues checks: a map with only a layer index, layer bottom or
// rock symbol gives true there and false here.
bool TekKvDatasetWellsLayerFieldInfo::HasAttribValues() const
{
    return !FieldNameWellKey.isEmpty() || !FieldNameXPosition.isEmpty() || !FieldNameYPosition.isEmpty()
           || !FieldNameElevation.isEmpty() || !FieldNameLayerTop.isEmpty();
}

void TekKvDatasetWellsLayerFieldInfo::Assign(const TekKvDatasetWellsLayerFieldInfo *S)
{
    // A null source, or the map itself, leaves this map as it is.
    if (!S || S == this)
        return;
    FieldNameWellKey = S->FieldNameWellKey;
    FieldNameLayerIndex = S->FieldNameLayerIndex;
    FieldNameElevation = S->FieldNameElevation;
    FieldNameLayerTop = S->FieldNameLayerTop;
    FieldNameLayerBottom = S->FieldNameLayerBottom;
    FieldNameRockSymbol = S->FieldNameRockSymbol;
    FieldNameXPosition = S->FieldNameXPosition;
    FieldNameYPosition = S->FieldNameYPosition;
    FieldNameDescription = S->FieldNameDescription;
    FieldNamePurpose = S->FieldNamePurpose;
    FieldNameDrillDate = S->FieldNameDrillDate;
    IsAttributeWell = S->IsAttributeWell;
    // QStringList shares its data until one side changes, so the copy is cheap and later edits of
    // the source do not show up here.
    FNumberAttributes = S->FNumberAttributes;
    FCategoriAttributes = S->FCategoriAttributes;
    FAttributeWellGroupGUID = S->FAttributeWellGroupGUID;
}

// The keys are the stored format. Renaming one here alone would leave LoadXML looking for a key
// that is no longer written.
void TekKvDatasetWellsLayerFieldInfo::SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const
{
    const QDomElement n = AddNode(Doc, ParentNode, NodeName);
    if (n.isNull())
        return;
    WriteString(n, "WellLayers_FieldNameWellKey", FieldNameWellKey);
    WriteString(n, "WellLayers_FieldNameLayerIndex", FieldNameLayerIndex);
    WriteString(n, "WellLayers_FieldNameXPosition", FieldNameXPosition);
    WriteString(n, "WellLayers_FieldNameYPosition", FieldNameYPosition);
    WriteString(n, "WellLayers_FieldNameElevation", FieldNameElevation);
    WriteString(n, "WellLayers_FieldNameLayerTop", FieldNameLayerTop);
    WriteString(n, "WellLayers_FieldNameLayerBottom", FieldNameLayerBottom);
    WriteString(n, "WellLayers_FieldNameRockSymbol", FieldNameRockSymbol);
    XMLWriteBool(n, QStringLiteral("WellLayers_IsAttributeWell"), IsAttributeWell);
    // The kind of an attribute, numeric or category, is known only from the list it stands in, so
    // the two lists need separate keys.
    XMLWriteStrings(n, QStringLiteral("WellLayers_NumberAttributes"), FNumberAttributes);
    XMLWriteStrings(n, QStringLiteral("WellLayers_CategoryAttributes"), FCategoriAttributes);
    XMLWriteGUID(n, QStringLiteral("WellLayers_AttributeWellGroupGUID"), FAttributeWellGroupGUID);
}

// The document and the decimal separator go unused: the node is found from its parent, and the map
// stores no decimal numbers.
void TekKvDatasetWellsLayerFieldInfo::LoadXML(const QDomDocument &, const QDomElement &ParentNode,
                                              const QString &NodeName, QChar)
{
    const QDomElement n = XMLFindChildNode(ParentNode, NodeName);
    // A missing node changes nothing, attribute lists and GUID included, so presets or defaults
    // stay in force.
    if (n.isNull())
        return;
    ReadString(n, "WellLayers_FieldNameWellKey", FieldNameWellKey);
    ReadString(n, "WellLayers_FieldNameLayerIndex", FieldNameLayerIndex);
    ReadString(n, "WellLayers_FieldNameXPosition", FieldNameXPosition);
    ReadString(n, "WellLayers_FieldNameYPosition", FieldNameYPosition);
    ReadString(n, "WellLayers_FieldNameElevation", FieldNameElevation);
    ReadString(n, "WellLayers_FieldNameLayerTop", FieldNameLayerTop);
    ReadString(n, "WellLayers_FieldNameLayerBottom", FieldNameLayerBottom);
    ReadString(n, "WellLayers_FieldNameRockSymbol", FieldNameRockSymbol);
    IsAttributeWell = XMLReadBool(n, QStringLiteral("WellLayers_IsAttributeWell"), IsAttributeWell);
    // Cleared before reading so that names from before the load cannot mix with the stored ones.
    // Unlike the column names, the lists do not carry old content over.
    FNumberAttributes.clear();
    XMLReadStrings(n, QStringLiteral("WellLayers_NumberAttributes"), FNumberAttributes);
    FCategoriAttributes.clear();
    XMLReadStrings(n, QStringLiteral("WellLayers_CategoryAttributes"), FCategoriAttributes);
    // A missing, empty or unreadable key gives the empty GUID.
    const QString guid = XMLReadString(n, QStringLiteral("WellLayers_AttributeWellGroupGUID"), QString()).trimmed();
    // The group GUID is replaced whenever the node exists, whereas a column name may keep its
    // earlier value.
    FAttributeWellGroupGUID = QUuid::fromString(guid);
}

// These ten names equal the columns and aliases that GenerateLayers selects for this schema, so a
// changed alias there must be changed here too. Names outside the ten, and the attribute settings,
// keep their values.
void TekKvDatasetWellsLayerFieldInfo::SetJupiterFieldNames()
{
    FieldNameWellKey = QStringLiteral("BOREHOLENO");
    FieldNameElevation = QStringLiteral("ELEVATION");
    FieldNameXPosition = QStringLiteral("XUTM");
    FieldNameYPosition = QStringLiteral("YUTM");
    FieldNameLayerIndex = QStringLiteral("SAMPLENO");
    FieldNameLayerTop = QStringLiteral("TOP");
    FieldNameLayerBottom = QStringLiteral("BOTTOM");
    FieldNameRockSymbol = QStringLiteral("ROCKSYMBOL");
    FieldNamePurpose = QStringLiteral("PURPOSE");
    FieldNameDrillDate = QStringLiteral("DRILENDATE");
}

// The flag has no name because it changes nothing: GenerateLayers switches between two tables but
// takes the same column names from both.
void TekKvDatasetWellsLayerFieldInfo::SetNbPortalFieldNames(bool, const TekKvDatasetNbPortalSettings &ASettings)
{
    FieldNameWellKey = QStringLiteral("id");
    FieldNameLabelID = QStringLiteral("boreholename");
    // GenerateLayers builds its select list and extent condition from the same two settings, which
    // keeps the map and the result columns in step.
    FieldNameXPosition = ASettings.X_Field();
    FieldNameYPosition = ASettings.Y_Field();
    FieldNameElevation = QStringLiteral("elevation");
    FieldNameLayerTop = QStringLiteral("layertop");
    FieldNameLayerBottom = QStringLiteral("layerbottom");
    FieldNameRockSymbol = QStringLiteral("symbol");
    FieldNameDescription = QStringLiteral("comment");
    // The portal statement returns no layer index and orders by layer top, so a name left from
    // another source must not remain.
    FieldNameLayerIndex.clear();
}

// Runs Differences once per kind and gathers both results in the same three lists. An attribute
// that moved from numeric to category, say Fe, is in ADeleteDatesets as Fe after the first call
// and in AAddDatasets as Fe=C after the second.
void TekKvDatasetWellsLayerFieldInfo::GetAttributeWellDifferences(const TekKvDatasetWellsLayerFieldInfo *ASource,
                                                                  QStringList &AUpdateDatasets,
                                                                  QStringList &ADeleteDatesets,
                                                                  QStringList &AAddDatasets) const
{
    // Differences only appends, so the lists are emptied here, once, before both calls.
    AUpdateDatasets.clear();
    ADeleteDatesets.clear();
    AAddDatasets.clear();
    const QStringList none;
    // Without a source the new lists count as empty: each old name ends in ADeleteDatesets and
    // nothing is kept or added. The fallback to this only keeps the pointer valid; the calls below
    // then pass the empty list.
    const TekKvDatasetWellsLayerFieldInfo *s = ASource ? ASource : this;
    Differences(FNumberAttributes, ASource ? s->FNumberAttributes : none, QStringLiteral("N"), AUpdateDatasets,
                ADeleteDatesets, AAddDatasets);
    Differences(FCategoriAttributes, ASource ? s->FCategoriAttributes : none, QStringLiteral("C"), AUpdateDatasets,
                ADeleteDatesets, AAddDatasets);
}

// ------------------------------------------------------------------ screens

void TekKvDatasetWellsFilterFieldInfo::Assign(const TekKvDatasetWellsFilterFieldInfo *S)
{
    if (!S || S == this)
        return;
    FieldNameWellKey = S->FieldNameWellKey;
    FieldNameFilterIndex = S->FieldNameFilterIndex;
    FieldNameFilterTop = S->FieldNameFilterTop;
    FieldNameFilterBottom = S->FieldNameFilterBottom;
    FieldNameXPosition = S->FieldNameXPosition;
    FieldNameYPosition = S->FieldNameYPosition;
    FieldNameFilterIntakeNumber = S->FieldNameFilterIntakeNumber;
}

void TekKvDatasetWellsFilterFieldInfo::SaveXML(QDomDocument &Doc, QDomElement &ParentNode,
                                               const QString &NodeName) const
{
    // AddNode appends a new child at each call and does not look for one of the same name, so a
    // parent should be saved into once.
    const QDomElement n = AddNode(Doc, ParentNode, NodeName);
    if (n.isNull())
        return;
    WriteString(n, "WellFilter_FieldNameWellKey", FieldNameWellKey);
    WriteString(n, "WellFilter_FieldNameFilterIndex", FieldNameFilterIndex);
    WriteString(n, "WellFilter_FieldNameXPosition", FieldNameXPosition);
    WriteString(n, "WellFilter_FieldNameYPosition", FieldNameYPosition);
    WriteString(n, "WellFilter_FieldNameFilterTop", FieldNameFilterTop);
    WriteString(n, "WellFilter_FieldNameFilterBottom", FieldNameFilterBottom);
    WriteString(n, "WellFilter_FieldNameFilterIntakeNumber", FieldNameFilterIntakeNumber);
}

void TekKvDatasetWellsFilterFieldInfo::LoadXML(const QDomDocument &, const QDomElement &ParentNode,
                                               const QString &NodeName, QChar)
{
    const QDomElement n = XMLFindChildNode(ParentNode, NodeName);
    if (n.isNull())
        return;
    ReadString(n, "WellFilter_FieldNameWellKey", FieldNameWellKey);
    ReadString(n, "WellFilter_FieldNameFilterIndex", FieldNameFilterIndex);
    ReadString(n, "WellFilter_FieldNameXPosition", FieldNameXPosition);
    ReadString(n, "WellFilter_FieldNameYPosition", FieldNameYPosition);
    ReadString(n, "WellFilter_FieldNameFilterTop", FieldNameFilterTop);
    ReadString(n, "WellFilter_FieldNameFilterBottom", FieldNameFilterBottom);
    ReadString(n, "WellFilter_FieldNameFilterIntakeNumber", FieldNameFilterIntakeNumber);
}

// GenerateFilters calls this just before it writes its statement, which replaces whatever the map
// held.
void TekKvDatasetWellsFilterFieldInfo::SetJupiterFieldNames()
{
    FieldNameWellKey = QStringLiteral("BOREHOLENO");
    FieldNameFilterIndex = QStringLiteral("SCREENNO");
    FieldNameXPosition = QStringLiteral("XUTM");
    FieldNameYPosition = QStringLiteral("YUTM");
    // The bare names, without quotes: the statement quotes TOP and BOTTOM for the engine, but
    // quotes are not part of a column's name.
    FieldNameFilterTop = QStringLiteral("TOP");
    FieldNameFilterBottom = QStringLiteral("BOTTOM");
    FieldNameFilterIntakeNumber = QStringLiteral("INTAKENO");
}

void TekKvDatasetWellsFilterFieldInfo::SetNbPortalFieldNames()
{
    FieldNameWellKey = QStringLiteral("id");
    FieldNameFilterIndex = QStringLiteral("number");
    // The portal statement limits wells by the coordinates in the boreholes table but does not
    // return them, so the position names are emptied. The intake number is not returned either.
    FieldNameXPosition.clear();
    FieldNameYPosition.clear();
    FieldNameFilterTop = QStringLiteral("top");
    FieldNameFilterBottom = QStringLiteral("bottom");
    FieldNameFilterIntakeNumber.clear();
}

// ------------------------------------------------------------------ water levels

void TekKvDatasetWellsWaterLevelsFieldInfo::Assign(const TekKvDatasetWellsWaterLevelsFieldInfo *S)
{
    if (!S || S == this)
        return;
    FieldNameWellKey = S->FieldNameWellKey;
    FieldNameIntakeIndex = S->FieldNameIntakeIndex;
    FieldNameTimeOfMeasurement = S->FieldNameTimeOfMeasurement;
    FieldNameWaterLevel = S->FieldNameWaterLevel;
    FieldNameXPosition = S->FieldNameXPosition;
    FieldNameYPosition = S->FieldNameYPosition;
    FieldNameFilterIndex = S->FieldNameFilterIndex;
    // The flag describes the water-level column, so it has to travel with that column's name.
    IsElevation = S->IsElevation;
}

void TekKvDatasetWellsWaterLevelsFieldInfo::SaveXML(QDomDocument &Doc, QDomElement &ParentNode,
                                                    const QString &NodeName) const
{
    const QDomElement n = AddNode(Doc, ParentNode, NodeName);
    if (n.isNull())
        return;
    WriteString(n, "WellWaterLevels_FieldNameWellKey", FieldNameWellKey);
    WriteString(n, "WellWaterLevels_FieldNameIntakeIndex", FieldNameIntakeIndex);
    WriteString(n, "WellWaterLevels_FieldNameFilterIndex", FieldNameFilterIndex);
    WriteString(n, "WellWaterLevels_FieldNameWaterLevel", FieldNameWaterLevel);
    WriteString(n, "WellWaterLevels_FieldNameTimeOfMeasurement", FieldNameTimeOfMeasurement);
    WriteString(n, "WellWaterLevels_FieldNameXPosition", FieldNameXPosition);
    WriteString(n, "WellWaterLevels_FieldNameYPosition", FieldNameYPosition);
    XMLWriteBool(n, QStringLiteral("WellWaterLevels_IsElevation"), IsElevation);
}

void TekKvDatasetWellsWaterLevelsFieldInfo::LoadXML(const QDomDocument &, const QDomElement &ParentNode,
                                                    const QString &NodeName, QChar)
{
    const QDomElement n = XMLFindChildNode(ParentNode, NodeName);
    if (n.isNull())
        return;
    ReadString(n, "WellWaterLevels_FieldNameWellKey", FieldNameWellKey);
    ReadString(n, "WellWaterLevels_FieldNameIntakeIndex", FieldNameIntakeIndex);
    ReadString(n, "WellWaterLevels_FieldNameFilterIndex", FieldNameFilterIndex);
    ReadString(n, "WellWaterLevels_FieldNameWaterLevel", FieldNameWaterLevel);
    ReadString(n, "WellWaterLevels_FieldNameTimeOfMeasurement", FieldNameTimeOfMeasurement);
    ReadString(n, "WellWaterLevels_FieldNameXPosition", FieldNameXPosition);
    ReadString(n, "WellWaterLevels_FieldNameYPosition", FieldNameYPosition);
    // The current flag is the fallback, which is true for a map just created.
    IsElevation = XMLReadBool(n, QStringLiteral("WellWaterLevels_IsElevation"), IsElevation);
}

void TekKvDatasetWellsWaterLevelsFieldInfo::SetJupiterFieldNames()
{
    FieldNameWellKey = QStringLiteral("BOREHOLENO");
    FieldNameIntakeIndex = QStringLiteral("INTAKENO");
    FieldNameTimeOfMeasurement = QStringLiteral("TIMEOFMEAS");
    FieldNameWaterLevel = QStringLiteral("WATLEVMSL");
    FieldNameXPosition = QStringLiteral("XUTM");
    FieldNameYPosition = QStringLiteral("YUTM");
    // Both presets set the flag; without this line a map last filled by the portal preset would
    // keep false.
    IsElevation = true;
    // Levels are read here by intake and not by screen; with this name empty HasFilterIndex gives
    // false.
    FieldNameFilterIndex.clear();
}

void TekKvDatasetWellsWaterLevelsFieldInfo::SetNbPortalFieldNames()
{
    FieldNameWellKey = QStringLiteral("id");
    FieldNameIntakeIndex = QStringLiteral("intakenumber");
    FieldNameTimeOfMeasurement = QStringLiteral("timeofmeasurement");
    FieldNameWaterLevel = QStringLiteral("waterlevel");
    // The portal result holds only id, intake number, level and time, so position names from an
    // earlier source are removed.
    FieldNameXPosition.clear();
    FieldNameYPosition.clear();
    // The member starts as true, so the portal preset has to turn it off.
    IsElevation = false;
}

// ------------------------------------------------------------------ inclinations

bool TekKvDatasetWellsInclinationsFieldInfo::HasValues() const
{
    // Any one of the five names makes the map count as filled; true does not promise that both
    // direction and angle are mapped.
    return !FieldNameWellKey.isEmpty() || !FieldNameDirection.isEmpty() || !FieldNameAngle.isEmpty()
           || !FieldNameXPosition.isEmpty() || !FieldNameYPosition.isEmpty();
}

void TekKvDatasetWellsInclinationsFieldInfo::Assign(const TekKvDatasetWellsInclinationsFieldInfo *S)
{
    if (!S || S == this)
        return;
    FieldNameWellKey = S->FieldNameWellKey;
    FieldNameDirection = S->FieldNameDirection;
    FieldNameAngle = S->FieldNameAngle;
    FieldNameXPosition = S->FieldNameXPosition;
    FieldNameYPosition = S->FieldNameYPosition;
}

void TekKvDatasetWellsInclinationsFieldInfo::SaveXML(QDomDocument &Doc, QDomElement &ParentNode,
                                                     const QString &NodeName) const
{
    const QDomElement n = AddNode(Doc, ParentNode, NodeName);
    if (n.isNull())
        return;
    WriteString(n, "WellInclination_FieldNameWellKey", FieldNameWellKey);
    WriteString(n, "WellInclination_FieldNameDirection", FieldNameDirection);
    WriteString(n, "WellInclination_FieldNameAngle", FieldNameAngle);
    WriteString(n, "WellInclination_FieldNameXPosition", FieldNameXPosition);
    WriteString(n, "WellInclination_FieldNameYPosition", FieldNameYPosition);
}

void TekKvDatasetWellsInclinationsFieldInfo::LoadXML(const QDomDocument &, const QDomElement &ParentNode,
                                                     const QString &NodeName, QChar)
{
    const QDomElement n = XMLFindChildNode(ParentNode, NodeName);
    if (n.isNull())
        return;
    ReadString(n, "WellInclination_FieldNameWellKey", FieldNameWellKey);
    ReadString(n, "WellInclination_FieldNameDirection", FieldNameDirection);
    ReadString(n, "WellInclination_FieldNameAngle", FieldNameAngle);
    ReadString(n, "WellInclination_FieldNameXPosition", FieldNameXPosition);
    ReadString(n, "WellInclination_FieldNameYPosition", FieldNameYPosition);
}

// GenerateLayers calls this for the portal, because its layer statement already returns
// inclinationangle and inclinationdirection with each row; GenerateInclinations has no portal
// branch.
void TekKvDatasetWellsInclinationsFieldInfo::SetNbPortalFieldNames()
{
    FieldNameWellKey = QStringLiteral("id");
    FieldNameDirection = QStringLiteral("inclinationdirection");
    FieldNameAngle = QStringLiteral("inclinationangle");
    FieldNameXPosition.clear();
    FieldNameYPosition.clear();
}
