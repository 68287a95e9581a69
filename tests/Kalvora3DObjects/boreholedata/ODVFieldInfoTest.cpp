// The three maps of the 1D model dataset: when they have values and
// grouping, what copies leave alone, the column steps, and their XML form
// (the exact key names, missing keys keep, per-layer and per-gate keys, gate
// times that survive a comma separator, header lists with empty names in
// place).
#include "kvDatasetODVFieldInfo.h"
#include "kvDatasetWellsFieldInfo.h"
#include "kvErrors.h"
#include "kvFormatSettings.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace odvmaptest {

// Qt's DOM elements are handles to shared nodes, so the returned element and the document see each
// other's changes. Tests rely on this when they edit the saved XML in place.
QDomElement Root(QDomDocument &doc)
{
    QDomElement r = doc.createElement("Dataset");
    doc.appendChild(r);
    return r;
}

// Lists the direct children in document order without going deeper. If ANode is missing, Qt
// returns a null element, the loop does not run and the list is empty.
QStringList ChildNames(const QDomElement &AParent, const QString &ANode)
{
    QStringList names;
    for (QDomElement e = AParent.firstChildElement(ANode).firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    return names;
}

TEST(ODVFieldMap, ValuesAndGrouping)
{
    struct Case
    {
        const char *Name;
        // A pointer to member lets each row name the one field it fills, so a single loop serves
        // all rows.
        QString TekKvDatasetODVLayerFieldInfo::*Field;
        QString Value;
        bool Values, Grouping;
    };
    const Case cases[] = {
        {"group only", &TekKvDatasetODVLayerFieldInfo::FieldNameGroupKey, "LINE", false, true},
        {"blank group", &TekKvDatasetODVLayerFieldInfo::FieldNameGroupKey, "   ", false, false},
        {"key", &TekKvDatasetODVLayerFieldInfo::FieldNamePrimaryKey, "K", true, false},
        {"value", &TekKvDatasetODVLayerFieldInfo::FieldNameLayerValue, "RHO", true, false},
        {"bottom", &TekKvDatasetODVLayerFieldInfo::FieldNameLayerBottom, "B", true, false},
    };
    // Each row starts from a fresh map with one field set. Key, value or bottom is enough for
    // values; a group key alone gives grouping but no values, and a group name of blanks counts as
    // none.
    for (const Case &c : cases) {
        TekKvDatasetODVLayerFieldInfo m;
        EXPECT_FALSE(m.HasValues());
        m.*(c.Field) = c.Value;
        EXPECT_EQ(m.HasValues(), c.Values) << c.Name;
        EXPECT_EQ(m.HasGrouping(), c.Grouping) << c.Name;
    }
}

TEST(ODVFieldMap, CopiesKeepWhatTheyShould)
{
    TekKvDatasetWellsLayerFieldInfo w;
    w.FieldNameWellKey = "BOREHOLENO";
    w.FieldNameLayerIndex = "SAMPLENO";
    w.FieldNameXPosition = "XUTM";
    w.FieldNameYPosition = "YUTM";
    w.FieldNameElevation = "ELEVATION";
    w.FieldNameLayerTop = "TOP";
    w.FieldNameLayerBottom = "BOTTOM";
    w.FieldNameRockSymbol = "ROCKSYMBOL";
    w.IsAttributeWell = true;
    TekKvDatasetODVLayerFieldInfo m;
    // Filled before the copy to show that the well map, which has no group key set here, does not
    // wipe it.
    m.FieldNameGroupKey = "LINE";
    // The names change on the way: the well key becomes the primary key, the layer index the layer
    // key and the rock symbol the layer value. IsAttributeWell is taken over as well.
    m.AssignFromWellLayerFieldInfo(&w);
    EXPECT_EQ(m.FieldNamePrimaryKey, "BOREHOLENO");
    EXPECT_EQ(m.FieldNameLayerKey, "SAMPLENO");
    EXPECT_EQ(m.FieldNameLayerValue, "ROCKSYMBOL");
    EXPECT_EQ(m.FieldNameLayerBottom, "BOTTOM");
    EXPECT_EQ(m.FieldNameGroupKey, "LINE");
    EXPECT_TRUE(m.IsAttributeWell);

    TekKvDatasetODVLayerFieldInfo t;
    // Set to the opposite of m, so a copied flag would show. Assign between two of these maps
    // leaves it alone, unlike the copy from the well map above.
    t.IsAttributeWell = false;
    t.Assign(&m);
    EXPECT_FALSE(t.IsAttributeWell);
    EXPECT_EQ(t.FieldNameGroupKey, "LINE");
    EXPECT_EQ(t.FieldNameXPosition, "XUTM");
}

TEST(ODVFieldMap, XmlKeysAndMissingKeys)
{
    TekKvDatasetODVLayerFieldInfo m;
    m.FieldNamePrimaryKey = "K";
    m.FieldNameGroupKey = "G";
    m.FieldNameLayerValue = "V";
    m.IsAttributeWell = true;
    QDomDocument doc;
    QDomElement root = Root(doc);
    m.SaveXML(doc, root, "FieldNameInfo_Layers");
    // Compares names and order exactly. Fields the test never set are written too, and the last
    // key has the prefix WellLayers_ where the others have ODVLayers_. A renamed key would no
    // longer be found in XML saved before the change.
    EXPECT_EQ(
        ChildNames(root, "FieldNameInfo_Layers"),
        QStringList({"ODVLayers_FieldNamePrimKey", "ODVLayers_FieldNameLayerKey", "ODVLayers_FieldNameGroupKey",
                     "ODVLayers_FieldNameXPosition", "ODVLayers_FieldNameYPosition", "ODVLayers_FieldNameElevation",
                     "ODVLayers_FieldNameLayerTop", "ODVLayers_FieldNameLayerBottom", "ODVLayers_FieldNameLayerValue",
                     "WellLayers_IsAttributeWell"}));
    TekKvDatasetODVLayerFieldInfo r;
    r.LoadXML(doc, root, "FieldNameInfo_Layers", '.');
    EXPECT_EQ(r.FieldNamePrimaryKey, "K");
    EXPECT_EQ(r.FieldNameGroupKey, "G");
    EXPECT_EQ(r.FieldNameLayerValue, "V");
    EXPECT_TRUE(r.IsAttributeWell);

    // A missing element changes nothing; a missing key keeps the field.
    TekKvDatasetODVLayerFieldInfo keep;
    keep.FieldNameXPosition = "X";
    keep.LoadXML(doc, root, "Other", '.');
    EXPECT_EQ(keep.FieldNameXPosition, "X");
    // Removes a single key, so the next load has to keep "X" for that field while it still fills
    // the others, as the primary key shows.
    root.firstChildElement("FieldNameInfo_Layers")
        .removeChild(root.firstChildElement("FieldNameInfo_Layers").firstChildElement("ODVLayers_FieldNameXPosition"));
    keep.LoadXML(doc, root, "FieldNameInfo_Layers", '.');
    EXPECT_EQ(keep.FieldNameXPosition, "X");
    EXPECT_EQ(keep.FieldNamePrimaryKey, "K");
}

// Lays out top and value columns in pairs: LayerMap(3, 5, 2) gives tops 5, 7, 9 and values 6, 8,
// 10. With more than one layer a step of 1 would make them overlap. Bottoms stay unset.
TekKvDatasetODVLayerColumnInfo LayerMap(int ALayers, int AFirstTop, int AStep)
{
    TekKvDatasetODVLayerColumnInfo k;
    k.ColXPosition = 1;
    k.ColYPosition = 2;
    k.NoLayers = ALayers;
    TArrayOfInteger tops, values;
    for (int i = 0; i < ALayers; ++i) {
        tops.push_back(AFirstTop + i * AStep);
        values.push_back(AFirstTop + 1 + i * AStep);
    }
    k.SetColLayerTopArray(tops);
    k.SetColLayerValueArray(values);
    return k;
}

TEST(ODVLayerColumns, DefaultsStepsAndNames)
{
    TekKvDatasetODVLayerColumnInfo d;
    // The two keys start at column 0, while X starts at -1, which stands for no column.
    EXPECT_EQ(d.ColIndexKey, 0);
    EXPECT_EQ(d.ColModelKey, 0);
    EXPECT_EQ(d.ColXPosition, -1);
    EXPECT_TRUE(d.IsDepths);
    EXPECT_FALSE(d.HasValues());
    EXPECT_FALSE(d.HasGrouping());
    EXPECT_FALSE(d.HasElevation());

    // One layer has no second column to measure a step to, so the three steps are -1 although the
    // map has values.
    const TekKvDatasetODVLayerColumnInfo one = LayerMap(1, 5, 2);
    EXPECT_TRUE(one.HasValues());
    EXPECT_EQ(one.NextTop(), -1);
    EXPECT_EQ(one.NextBottom(), -1);
    EXPECT_EQ(one.NextValue(), -1);

    const TekKvDatasetODVLayerColumnInfo three = LayerMap(3, 5, 2);
    EXPECT_EQ(three.ColLayerTopArray(), TArrayOfInteger({5, 7, 9}));
    // The step is the distance between neighbouring columns, 7 - 5 = 2. Bottoms were never set, so
    // their step is -1.
    EXPECT_EQ(three.NextTop(), 2);
    EXPECT_EQ(three.NextValue(), 2);
    EXPECT_EQ(three.NextBottom(), -1);

    // Without values no step, even with a full array.
    TekKvDatasetODVLayerColumnInfo noValues = LayerMap(3, 5, 2);
    // The layer count decides here, not the arrays, which still hold three entries.
    noValues.NoLayers = -1;
    EXPECT_EQ(noValues.NextTop(), -1);

    TekKvDatasetODVLayerColumnInfo h;
    h.HeaderSL = {"A", "B"};
    EXPECT_EQ(h.GetFieldName(1), "B");
    // Column numbers count from 0, so two headers allow 0 and 1; anything outside throws instead
    // of returning an empty name.
    EXPECT_THROW(h.GetFieldName(2), EListError);
    EXPECT_THROW(h.GetFieldName(-1), EListError);
}

TEST(ODVLayerColumns, XmlRoundTripPerLayer)
{
    // Tops are 5, 8, 11 and values 6, 9, 12. Together with the bottoms 20 to 22 no number repeats,
    // so arrays mixed up on loading would show.
    TekKvDatasetODVLayerColumnInfo k = LayerMap(3, 5, 3);
    k.ColIndexKey = 7;
    k.ColModelKey = 4;
    k.ColElevation = 3;
    // Column 0 is a real column, the header "LINE", and has to come back as 0.
    k.ColGroupKey = 0;
    k.IsDepths = false;
    k.UseLayerBottoms = true;
    k.SetColLayerBottomArray({20, 21, 22});
    // An empty column name keeps its place (column numbers stay right).
    k.HeaderSL = {"LINE", "X", "", "ELEV", "FID", "T1", "V1", "B1"};
    QDomDocument doc;
    QDomElement root = Root(doc);
    k.SaveXML(doc, root, "FieldColInfo_Layers");
    const QStringList keys = ChildNames(root, "FieldColInfo_Layers");
    // The X position is saved with FCol in its key, not Col as in the per-layer keys, so the
    // spelling cannot be derived from the field name.
    EXPECT_TRUE(keys.contains("ODVLayers_FColXPosition"));
    EXPECT_FALSE(keys.contains("ODVLayers_ColXPosition"));
    // Per-layer keys carry an index from 0 and a closing underscore, so the last of three layers
    // is _2_.
    EXPECT_TRUE(keys.contains("ODVLayers_ColLayerTopArray_2_"));
    EXPECT_TRUE(keys.contains("ODVLayers_ColLayerBottomArray_0_"));
    EXPECT_FALSE(keys.contains("ODVLayers_ColDOILayer"));

    TekKvDatasetODVLayerColumnInfo r;
    r.LoadXML(doc, root, "FieldColInfo_Layers", '.');
    EXPECT_EQ(r.ColIndexKey, 7);
    EXPECT_EQ(r.ColModelKey, 4);
    EXPECT_EQ(r.ColXPosition, 1);
    EXPECT_EQ(r.ColElevation, 3);
    EXPECT_EQ(r.ColGroupKey, 0);
    EXPECT_FALSE(r.IsDepths);
    EXPECT_EQ(r.NoLayers, 3);
    EXPECT_EQ(r.ColLayerTopArray(), TArrayOfInteger({5, 8, 11}));
    EXPECT_EQ(r.ColLayerValueArray(), TArrayOfInteger({6, 9, 12}));
    EXPECT_EQ(r.ColLayerBottomArray(), TArrayOfInteger({20, 21, 22}));
    EXPECT_EQ(r.HeaderSL, k.HeaderSL);
    // Had the empty name at position 2 been dropped, the later names would move up and column 3
    // would read "FID".
    EXPECT_EQ(r.GetFieldName(3), "ELEV");
}

TEST(ODVLayerColumns, XmlWithoutBottomsOrLayers)
{
    // Saved without bottoms: the loaded map keeps its own bottom array.
    TekKvDatasetODVLayerColumnInfo k = LayerMap(2, 5, 2);
    QDomDocument doc;
    QDomElement root = Root(doc);
    k.SaveXML(doc, root, "A");
    TekKvDatasetODVLayerColumnInfo r;
    // A marker that cannot come from the saved map: it survives if LoadXML leaves the bottoms
    // alone.
    r.SetColLayerBottomArray({99});
    r.LoadXML(doc, root, "A", '.');
    EXPECT_EQ(r.ColLayerBottomArray(), TArrayOfInteger({99}));
    EXPECT_EQ(r.ColLayerTopArray(), TArrayOfInteger({5, 7}));

    // NoLayers -1: no per-layer keys, the arrays stay as they were.
    TekKvDatasetODVLayerColumnInfo none = LayerMap(2, 5, 2);
    // The arrays still hold two entries, so this shows that SaveXML goes by the count and not by
    // the array length.
    none.NoLayers = -1;
    none.SaveXML(doc, root, "B");
    for (const QString &key : ChildNames(root, "B"))
        EXPECT_FALSE(key.contains("Array_")) << key.toStdString();
    TekKvDatasetODVLayerColumnInfo kept = LayerMap(1, 40, 1);
    kept.LoadXML(doc, root, "B", '.');
    // The count itself is overwritten with -1, while the top column 40 stays.
    EXPECT_EQ(kept.NoLayers, -1);
    EXPECT_EQ(kept.ColLayerTopArray(), TArrayOfInteger({40}));

    // A missing per-layer key reads as -1.
    QDomElement a = root.firstChildElement("A");
    // The saved count is still 2, so the array keeps two entries and the gap is filled: the first
    // value column is 6, the second -1.
    a.removeChild(a.firstChildElement("ODVLayers_ColLayerValueArray_1_"));
    TekKvDatasetODVLayerColumnInfo gap;
    gap.LoadXML(doc, root, "A", '.');
    EXPECT_EQ(gap.ColLayerValueArray(), TArrayOfInteger({6, -1}));
}

// A valid map to start from: 2 + 1 = 3 gates, with columns 5, 6, 7 pointing at the headers G1, G2,
// G3. The two empty headers before them must keep their place, and the very small first time tests
// the precision of the number format.
TekKvDatasetODVDataColumnInfo DataMap()
{
    TekKvDatasetODVDataColumnInfo d;
    d.ColModelKey = 0;
    d.ColXPosition = 1;
    d.ColYPosition = 2;
    d.NoData1 = 2;
    d.NoData2 = 1;
    d.TotalNoData = 3;
    d.SetColDataArray({5, 6, 7});
    d.SetTimeArray({1.25e-5, 0.5, 12.75});
    d.HeaderSL = {"MODEL_INDEX", "X", "Y", "", "", "G1", "G2", "G3"};
    d.DataUnit = "pV/Am4";
    d.TimeFile = "/data/gates.csv";
    return d;
}

TEST(ODVDataColumns, ValuesAndCopy)
{
    TekKvDatasetODVDataColumnInfo d = DataMap();
    EXPECT_TRUE(d.HasValues());
    d.NoData1 = 1;
    EXPECT_FALSE(d.HasValues()) << "one gate in the first group";
    // Back to the valid count, so the next check fails because of the times alone.
    d.NoData1 = 2;
    // One time against three data columns.
    d.SetTimeArray({1.0});
    EXPECT_FALSE(d.HasValues()) << "fewer times than columns";

    const TekKvDatasetODVDataColumnInfo s = DataMap();
    TekKvDatasetODVDataColumnInfo c;
    c.Assign(&s);
    EXPECT_EQ(c.ColDataArray(), s.ColDataArray());
    EXPECT_EQ(c.TimeArray(), s.TimeArray());
    EXPECT_EQ(c.HeaderSL, s.HeaderSL);
    EXPECT_EQ(c.DataUnit, "pV/Am4");
    EXPECT_EQ(c.NoData2, 1);
    EXPECT_TRUE(c.HasValues());
}

TEST(ODVDataColumns, GateTimesSurviveAnySeparator)
{
    for (const QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        QDomDocument doc;
        QDomElement root = Root(doc);
        {
            // Limited to the inner block, so the separator used for writing is restored before the
            // reading part sets its own.
            TScopedDecimalSeparator scoped(sep);
            DataMap().SaveXML(doc, root, "FieldColInfo_Data");
        }
        // The text has a point even when the program writes under a comma separator.
        EXPECT_EQ(root.firstChildElement("FieldColInfo_Data").firstChildElement("ODVLayers_TimeArray_1_").text(),
                  "0.5");
        TekKvDatasetODVDataColumnInfo r;
        // Reading runs under the opposite separator, while LoadXML is given the one used for
        // writing. For ',' this means: written under a comma, read under a point, and 0.5 has to
        // stay 0.5.
        TScopedDecimalSeparator scoped(sep == '.' ? QLatin1Char(',') : QLatin1Char('.'));
        r.LoadXML(doc, root, "FieldColInfo_Data", sep);
        // Exact equality on doubles: the saved text needs enough digits to bring 1.25e-5 back
        // unchanged.
        EXPECT_EQ(r.TimeArray(), DataMap().TimeArray()) << "written with " << sep.toLatin1();
        EXPECT_EQ(r.ColDataArray(), TArrayOfInteger({5, 6, 7}));
        EXPECT_EQ(r.HeaderSL, DataMap().HeaderSL);
        EXPECT_EQ(r.TimeFile, "/data/gates.csv");
        EXPECT_TRUE(r.HasValues());
    }
}

TEST(ODVDataColumns, OlderCommaTimesAndMissingTimes)
{
    QDomDocument doc;
    QDomElement root = Root(doc);
    DataMap().SaveXML(doc, root, "D");
    QDomElement d = root.firstChildElement("D");
    // A time written with a comma by an older program.
    QDomElement t0 = d.firstChildElement("ODVLayers_TimeArray_0_");
    // Changes the text node inside the element. The load below is told '.', yet has to read this
    // as 0.75.
    t0.firstChild().setNodeValue("0,75");
    // Missing times read as 1000.
    d.removeChild(d.firstChildElement("ODVLayers_TimeArray_2_"));
    TekKvDatasetODVDataColumnInfo r;
    r.LoadXML(doc, root, "D", '.');
    EXPECT_EQ(r.TimeArray(), TArrayOfDouble({0.75, 0.5, 1000.0}));

    // Index 2 is already gone; Qt then returns a null element, and removing that does nothing.
    for (int i = 0; i < 3; ++i)
        d.removeChild(d.firstChildElement(QStringLiteral("ODVLayers_TimeArray_%1_").arg(i)));
    TekKvDatasetODVDataColumnInfo all;
    all.LoadXML(doc, root, "D", '.');
    // The length comes from the saved total of 3, not from the keys found, so three defaults
    // appear.
    EXPECT_EQ(all.TimeArray(), TArrayOfDouble({1000.0, 1000.0, 1000.0}));

    // A negative total keeps the arrays.
    d.firstChildElement("ODVLayers_TotalNoData").firstChild().setNodeValue("-1");
    TekKvDatasetODVDataColumnInfo keep;
    keep.SetColDataArray({1});
    keep.LoadXML(doc, root, "D", '.');
    EXPECT_EQ(keep.ColDataArray(), TArrayOfInteger({1}));
}

} // namespace odvmaptest
