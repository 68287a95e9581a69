// The four column maps of the wells dataset: when they have enough names,
// their XML form (missing keys keep, missing lists empty, no description
// key), what a copy leaves out, the two presets, and the attribute lists'
// differences.
#include "kvDatasetInfo.h"
#include "kvDatasetWellsFieldInfo.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// Checks the four column maps of the wells dataset (layers, filters, water levels, inclinations)
// as plain objects, without a data source. This helper supplies the XML root element under which a
// map saves its own named node and from which it loads it again. The tests often reuse an object
// that already holds values, since that is what tells "left alone" from "cleared" when a load,
// copy or preset does not mention a column.
QDomElement Root(QDomDocument &doc)
{
    QDomElement r = doc.createElement("Dataset");
    doc.appendChild(r);
    return r;
}

TEST(WellsFieldMaps, EnoughNamesPerMap)
{
    TekKvDatasetWellsLayerFieldInfo l;
    EXPECT_FALSE(l.HasValues());
    // Rock symbol, attributes and description are judged separately: naming the rock symbol column
    // satisfies HasValues but leaves HasAttribValues false.
    EXPECT_FALSE(l.HasAttribValues());
    EXPECT_FALSE(l.HasDescription());
    l.FieldNameRockSymbol = "R";
    EXPECT_TRUE(l.HasValues());
    EXPECT_FALSE(l.HasAttribValues());
    l.FieldNameDescription = "D";
    EXPECT_TRUE(l.HasDescription());

    TekKvDatasetWellsFilterFieldInfo f;
    f.FieldNameXPosition = "X";
    f.FieldNameYPosition = "Y";
    // A position alone is not enough for a filter; the filter index is the name that completes the
    // map.
    EXPECT_FALSE(f.HasValues());
    f.FieldNameFilterIndex = "N";
    EXPECT_TRUE(f.HasValues());

    TekKvDatasetWellsWaterLevelsFieldInfo w;
    // A new map takes levels as elevations; the XML test depends on this default.
    EXPECT_TRUE(w.IsElevation);
    w.FieldNameWaterLevel = "L";
    EXPECT_TRUE(w.HasValues());
    EXPECT_FALSE(w.HasTimes());
    EXPECT_FALSE(w.HasFilterIndex());

    TekKvDatasetWellsInclinationsFieldInfo i;
    EXPECT_FALSE(i.HasValues());
    i.FieldNameAngle = "A";
    EXPECT_TRUE(i.HasValues());
}

// Saves a filled layer map, loads it into an empty one and then loads two poorer documents into
// the same object, to show what happens to values that the XML does not mention.
TEST(WellsFieldMaps, LayerMapXmlRoundTripAndMissingKeys)
{
    TekKvDatasetWellsLayerFieldInfo a;
    a.FieldNameWellKey = "K";
    a.FieldNameLayerIndex = "N";
    a.FieldNameXPosition = "X";
    a.FieldNameYPosition = "Y";
    a.FieldNameElevation = "E";
    a.FieldNameLayerTop = "T";
    a.FieldNameLayerBottom = "B";
    a.FieldNameRockSymbol = "R";
    a.FieldNameDescription = "D";
    a.IsAttributeWell = true;
    a.SetNumberAttributes({"n1", "n2"});
    a.SetCategoriAttributes({"c1"});
    // A freshly created GUID cannot equal a default value, so finding it again in b proves that it
    // was stored.
    a.SetAttributeWellGroupGUID(QUuid::createUuid());
    QDomDocument doc;
    QDomElement root = Root(doc);
    a.SaveXML(doc, root, "FieldNameInfo_Layers");
    const QDomElement node = root.firstChildElement("FieldNameInfo_Layers");
    ASSERT_FALSE(node.isNull());
    EXPECT_FALSE(node.firstChildElement("WellLayers_FieldNameWellKey").isNull());
    EXPECT_FALSE(node.firstChildElement("WellLayers_CategoryAttributes").isNull());

    TekKvDatasetWellsLayerFieldInfo b;
    b.LoadXML(doc, root, "FieldNameInfo_Layers", '.');
    EXPECT_EQ(b.FieldNameWellKey, "K");
    EXPECT_EQ(b.FieldNameRockSymbol, "R");
    EXPECT_TRUE(b.IsAttributeWell);
    EXPECT_EQ(b.NumberAttributes(), (QStringList{"n1", "n2"}));
    EXPECT_EQ(b.CategoriAttributes(), QStringList{"c1"});
    EXPECT_EQ(b.AttributeWellGroupGUID(), a.AttributeWellGroupGUID());
    // a has the description "D", but it is not written. b started empty, so the name stays empty
    // after loading.
    EXPECT_TRUE(b.FieldNameDescription.isEmpty()) << "the description has no key";

    // A node without some keys: names kept, lists emptied, GUID empty.
    QDomDocument doc2;
    QDomElement root2 = Root(doc2);
    QDomElement n2 = doc2.createElement("FieldNameInfo_Layers");
    root2.appendChild(n2);
    QDomElement key = doc2.createElement("WellLayers_FieldNameWellKey");
    key.appendChild(doc2.createTextNode("NEWKEY"));
    n2.appendChild(key);
    // b still holds the values of the first load, which makes the difference visible: the rock
    // symbol "R" survives its missing key, while the attribute list and the GUID are reset.
    b.LoadXML(doc2, root2, "FieldNameInfo_Layers", ',');
    EXPECT_EQ(b.FieldNameWellKey, "NEWKEY");
    EXPECT_EQ(b.FieldNameRockSymbol, "R");
    EXPECT_TRUE(b.NumberAttributes().isEmpty());
    EXPECT_TRUE(b.AttributeWellGroupGUID().isNull());

    // No node at all: nothing changes.
    b.LoadXML(doc2, root2, "Missing", '.');
    // A missing node differs from a node with missing keys: the load leaves the map as it is.
    EXPECT_EQ(b.FieldNameWellKey, "NEWKEY");
}

TEST(WellsFieldMaps, OtherMapsXmlRoundTrip)
{
    TekKvDatasetWellsFilterFieldInfo f;
    f.FieldNameWellKey = "K";
    f.FieldNameFilterIntakeNumber = "I";
    TekKvDatasetWellsWaterLevelsFieldInfo w;
    w.FieldNameFilterIndex = "F";
    // Set against the default of true, so that a load which ignored the key would be noticed.
    w.IsElevation = false;
    TekKvDatasetWellsInclinationsFieldInfo i;
    i.FieldNameDirection = "D";
    QDomDocument doc;
    QDomElement root = Root(doc);
    f.SaveXML(doc, root, "FieldNameInfo_Filters");
    w.SaveXML(doc, root, "FieldNameInfo_WaterLevels");
    i.SaveXML(doc, root, "FieldNameInfo_Inclinations");
    TekKvDatasetWellsFilterFieldInfo f2;
    TekKvDatasetWellsWaterLevelsFieldInfo w2;
    TekKvDatasetWellsInclinationsFieldInfo i2;
    f2.LoadXML(doc, root, "FieldNameInfo_Filters", '.');
    w2.LoadXML(doc, root, "FieldNameInfo_WaterLevels", '.');
    i2.LoadXML(doc, root, "FieldNameInfo_Inclinations", '.');
    EXPECT_EQ(f2.FieldNameWellKey, "K");
    EXPECT_EQ(f2.FieldNameFilterIntakeNumber, "I");
    EXPECT_EQ(w2.FieldNameFilterIndex, "F");
    EXPECT_FALSE(w2.IsElevation);
    EXPECT_EQ(i2.FieldNameDirection, "D");
    // The time column was never named, yet its key is in the file: empty names are written as
    // well.
    EXPECT_FALSE(root.firstChildElement("FieldNameInfo_WaterLevels")
                     .firstChildElement("WellWaterLevels_FieldNameTimeOfMeasurement")
                     .isNull());
}

// Assign copies the column names and attribute lists but not the label column or the attribute
// offset. The target keeps its own values for those two.
TEST(WellsFieldMaps, CopyLeavesLabelAndOffset)
{
    TekKvDatasetWellsLayerFieldInfo a;
    a.FieldNameWellKey = "K";
    a.FieldNameLabelID = "L";
    a.AttributeWellOffset = 7;
    a.SetNumberAttributes({"n"});
    TekKvDatasetWellsLayerFieldInfo b;
    b.FieldNameLabelID = "keep";
    b.Assign(&a);
    EXPECT_EQ(b.FieldNameWellKey, "K");
    EXPECT_EQ(b.FieldNameLabelID, "keep");
    // 0 is the target's own starting value; the 7 of the source was not taken over.
    EXPECT_EQ(b.AttributeWellOffset, 0);
    EXPECT_EQ(b.NumberAttributes(), QStringList{"n"});
    // A null source is allowed and changes nothing.
    b.Assign(nullptr);
    EXPECT_EQ(b.FieldNameWellKey, "K");
}

// The presets are applied one after the other to the same objects, because a preset must also
// clear names that its schema lacks and not only set its own.
TEST(WellsFieldMaps, PresetsOfBothSchemas)
{
    TekKvDatasetWellsLayerFieldInfo l;
    l.SetJupiterFieldNames();
    EXPECT_EQ(l.FieldNameWellKey, "BOREHOLENO");
    EXPECT_EQ(l.FieldNameXPosition, "XUTM");
    EXPECT_EQ(l.FieldNameDrillDate, "DRILENDATE");
    TekKvDatasetNbPortalSettings nb;
    // The coordinate mode decides the position columns. The first check ties the map to X_Field(),
    // the second fixes the actual name for this mode.
    nb.CoordMode = TNbCoordMode::cmPortal;
    l.SetNbPortalFieldNames(true, nb);
    EXPECT_EQ(l.FieldNameWellKey, "id");
    EXPECT_EQ(l.FieldNameXPosition, nb.X_Field());
    EXPECT_EQ(l.FieldNameXPosition, "portalx");
    EXPECT_TRUE(l.FieldNameLayerIndex.isEmpty());
    EXPECT_EQ(l.FieldNameDescription, "comment");

    TekKvDatasetWellsFilterFieldInfo f;
    f.SetJupiterFieldNames();
    EXPECT_EQ(f.FieldNameFilterIntakeNumber, "INTAKENO");
    f.SetNbPortalFieldNames();
    EXPECT_TRUE(f.FieldNameXPosition.isEmpty());
    // INTAKENO from the previous preset has to be gone, or the map would name a column that this
    // schema does not use.
    EXPECT_TRUE(f.FieldNameFilterIntakeNumber.isEmpty());
    EXPECT_EQ(f.FieldNameFilterIndex, "number");

    TekKvDatasetWellsWaterLevelsFieldInfo w;
    w.FieldNameFilterIndex = "F";
    w.SetJupiterFieldNames();
    EXPECT_TRUE(w.FieldNameFilterIndex.isEmpty());
    // The presets also set how levels are read: as elevations here, and not as elevations after
    // the portal preset below.
    EXPECT_TRUE(w.IsElevation);
    w.SetNbPortalFieldNames();
    EXPECT_FALSE(w.IsElevation);
    EXPECT_TRUE(w.FieldNameYPosition.isEmpty());

    TekKvDatasetWellsInclinationsFieldInfo i;
    // Filled beforehand so that the check for an empty name proves the preset clears it.
    i.FieldNameXPosition = "X";
    i.SetNbPortalFieldNames();
    EXPECT_EQ(i.FieldNameAngle, "inclinationangle");
    EXPECT_TRUE(i.FieldNameXPosition.isEmpty());
}

// Compares the attribute lists of an old and a new layer map and sorts the names into those to
// update, delete and add.
TEST(WellsFieldMaps, AttributeDifferences)
{
    // N stands for number attributes and C for category attributes. In the last case the old lists
    // are a, b and c and the new ones b, x and y: b is in both and is updated, a and c are
    // deleted, x and y are added with their kind as a suffix. In the second case the update list
    // keeps the old spelling "Depth".
    struct TCase
    {
        const char *Name;
        QStringList OldN, OldC, NewN, NewC;
        QStringList Update, Delete, Add;
    } cases[] = {
        {"identical", {"a", "b"}, {"c"}, {"a", "b"}, {"c"}, {"a", "b", "c"}, {}, {}},
        {"case is ignored", {"Depth"}, {}, {"DEPTH"}, {}, {"Depth"}, {}, {}},
        {"removed and added", {"a", "b"}, {"c"}, {"b", "x"}, {"y"}, {"b"}, {"a", "c"}, {"x=N", "y=C"}},
    };
    for (const TCase &c : cases) {
        TekKvDatasetWellsLayerFieldInfo was, now;
        was.SetNumberAttributes(c.OldN);
        was.SetCategoriAttributes(c.OldC);
        now.SetNumberAttributes(c.NewN);
        now.SetCategoriAttributes(c.NewC);
        // The lists start with a leftover entry to show that the call empties them before filling
        // them.
        QStringList u{"stale"}, d{"stale"}, a{"stale"};
        // Direction matters: the call goes to the old map and receives the new one, and swapping
        // them would exchange the deleted and added names.
        was.GetAttributeWellDifferences(&now, u, d, a);
        EXPECT_EQ(u, c.Update) << c.Name;
        EXPECT_EQ(d, c.Delete) << c.Name;
        EXPECT_EQ(a, c.Add) << c.Name;
    }
}

} // namespace
