// The 1D models object without a source: the four readers on small row sets
// (grouping, model counts, filled bottoms, nulls), the model builder (plain
// and mean models, stacked thicknesses and depths, the position suffix), the
// portal reply, the layer statistics, the resistivity samples, the curtains
// (chains, search radius, the zipper, the camera test) and the cache records
// at every version gate.
#include "kvODVModels.h"

#include "dataset/kvClientDataSet.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvDatasetODV.h"
#include "kvKalvoraSettings.h"
#include "qmTypes.h"

#include "TestAnswers.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A row set of named columns; a null QVariant is a null value.
std::unique_ptr<TClientDataSet> Rows(const std::vector<std::pair<QString, TFieldType>> &AFields,
                                     const std::vector<QVariantList> &ARows)
{
    // Builds the set in memory: fields first, then CreateDataSet, then the rows by column index,
    // so the values of a row must stand in the order of the fields.
    auto ds = std::make_unique<TClientDataSet>();
    for (const auto &[name, type] : AFields)
        ds->AddFieldDef(name, type);
    ds->CreateDataSet();
    for (const QVariantList &r : ARows) {
        ds->Append();
        // A null value is simply not set, which leaves that field of the new record null. A row
        // shorter than the field list therefore ends in nulls.
        for (int i = 0; i < r.size(); ++i)
            if (!r[i].isNull())
                ds->SetValue(i, r[i]);
        ds->Post();
    }
    // The readers start at the current row and move forward from there, so the cursor has to be
    // back at the first row.
    ds->First();
    return ds;
}

const auto I = TFieldType::ftInteger;
const auto F = TFieldType::ftFloat;
const auto S = TFieldType::ftString;
const QVariant Null;

std::vector<std::pair<QString, TFieldType>> GerdaFields()
{
    // This order is the order in which G lists its values; the two must change together.
    return {{"MODEL", I}, {"POSITION", I}, {"XUTM", F},      {"YUTM", F},      {"NAME", S},   {"IDENT", S},
            {"LAYER", I}, {"RHO", F},      {"ELEVATION", F}, {"THICKNESS", F}, {"DEPTOP", F}, {"DEPBOTTOM", F}};
}

// By default top and bottom are 0, as in a table that holds only thicknesses. The elevation is the
// last argument, though it is the ninth column, and is a QVariant so that a test can pass a null.
QVariantList G(int AModel, int APos, double AX, int ALayer, double ARho, double AThick, double ATop = 0,
               double ABottom = 0, QVariant AElev = 12.5)
{
    return {
        AModel, APos,   AX,   6200000.0, "Name" + QString::number(AModel), "ID" + QString::number(AModel), ALayer, ARho,
        AElev,  AThick, ATop, ABottom};
}

// Walks the whole row set with the GERDA reader and builds the models as a load does.
void LoadGerda(TekKvODVModels &AModels, TDataSet *ARows, bool APaces = false)
{
    // Both arrays are created once and reused for every group. The records must be emptied before
    // each read, or layers of the previous group would be built again.
    TLayerArray recs, mean;
    while (!ARows->Eof()) {
        recs.clear();
        int n = 0, m = 0;
        // Starts as true, so the reader has to clear it when a group does have an elevation.
        bool nullElev = true;
        // Reads one group and leaves the cursor on the first row of the next, or at the end of the
        // data. The loop relies on that progress to finish.
        AModels.ReadModelGerda(ARows, recs, n, m, nullElev);
        AModels.AddModelsFromGroup(recs, n, m, nullElev, APaces, mean);
    }
}

QString LayersText(const TekKvODVModel *AModel)
{
    // Writes number:top-bottom@resistivity for each layer, with an i after the bottom of an
    // infinite one, so "2:4-24i@50" is layer 2 from 4 down without end. The number is the stored
    // one and not the index, so skipped layers show as gaps.
    QStringList out;
    for (int i = 0; i < AModel->CylinderLayerInfos()->Count(); ++i) {
        const TekKvCylinderLayerODVInfo *l = AModel->Layer(i);
        out << QStringLiteral("%1:%2-%3%4@%5")
                   .arg(l->LayerNumber)
                   .arg(double(l->Top))
                   .arg(double(l->Bottom))
                   .arg(l->Infinite ? "i" : "")
                   .arg(double(l->Rho));
    }
    return out.join(' ');
}

TEST(ODVReaders, GerdaGroupsMeansAndSkips)
{
    // Two soundings of one model at one position (POSITION 1, 1, 2, 2): one
    // mean model; a group whose position stays 0 counts no model.
    auto rows = Rows(GerdaFields(), {G(7, 1, 500000, 1, 10, 5), G(7, 1, 500000, 2, 100, 10), G(7, 2, 500000, 1, 30, 7),
                                     G(7, 2, 500000, 2, 300, 12), G(8, 0, 501000, 1, 5, 5), G(8, 0, 501000, 2, 5, 5),
                                     G(9, 3, 502000, 1, 40, 4), G(9, 3, 502000, 2, 50, 0)});
    TekKvODVModels m;
    LoadGerda(m, rows.get());
    // Four sets of rows give two models: both positions of model 7 merge into one, model 8 at
    // position 0 is left out, and model 9 stands alone.
    ASSERT_EQ(m.StackCount(), 2);
    // Layer 1 has resistivity (10 + 30) / 2 = 20 and thickness (5 + 7) / 2 = 6. Layer 2 has (100 +
    // 300) / 2 = 200 and (10 + 12) / 2 = 11, so it reaches from 6 to 17.
    const TekKvODVModel *mean = m.Model(0);
    EXPECT_EQ(mean->ModelCount, 2);
    // A mean model belongs to no single position and carries 0, while the model number and ident
    // of the group are kept.
    EXPECT_EQ(mean->ModelPOS, 0);
    EXPECT_EQ(mean->ModelID, 7);
    EXPECT_EQ(mean->IDStr(), "ID7");
    // Resistivity and thickness averaged per layer index; stacked from 0.
    EXPECT_EQ(LayersText(mean), "1:0-6@20 2:6-17@200");
    const TekKvODVModel *plain = m.Model(1);
    EXPECT_EQ(plain->ModelCount, 1);
    // A thickness of 0 marks the layer as infinite. It is drawn with the default thickness of 20,
    // from 4 to 24.
    EXPECT_EQ(LayersText(plain), "1:0-4@40 2:4-24i@50");
}

TEST(ODVReaders, MeanModelAveragesDepthsAndKeepsLayerNumbers)
{
    // The 0 in the last row means an open bottom, not a depth. Averaged as a number it would give
    // (10 + 0) / 2 = 5, the layer's own top; instead the layer runs from 5 to 5 + 20 = 25 and is
    // marked infinite.
    auto rows = Rows(GerdaFields(), {G(7, 1, 500000, 1, 10, 0, 0, 4), G(7, 1, 500000, 2, 20, 0, 4, 10),
                                     G(7, 2, 500000, 1, 30, 0, 0, 6), G(7, 2, 500000, 2, 40, 0, 6, 0)});
    TekKvODVModels m;
    m.UseDepths = true;
    LoadGerda(m, rows.get());
    ASSERT_EQ(m.StackCount(), 1);
    // Tops 0/0 and 4/6, bottoms 4/6 and 10/open: the second layer stays open below.
    EXPECT_EQ(LayersText(m.Model(0)), "1:0-5@20 2:5-25i@30");
}

TEST(ODVReaders, UnequalLayerCountsMakeNoMeanModel)
{
    // Positions of 2 and 3 layers in one group: no averaging across layers of
    // different meaning; both stay models of their own.
    auto rows = Rows(GerdaFields(), {G(7, 1, 500000, 1, 10, 5), G(7, 1, 500000, 2, 20, 0), G(7, 2, 500000, 1, 30, 5),
                                     G(7, 2, 500000, 2, 40, 5), G(7, 2, 500000, 3, 50, 0)});
    TekKvODVModels m;
    LoadGerda(m, rows.get());
    EXPECT_TRUE(rows->Eof()) << "the last group ends at the end of the data";
    ASSERT_EQ(m.StackCount(), 2);
    EXPECT_EQ(m.Model(0)->ModelPOS, 1);
    EXPECT_EQ(m.Model(0)->ModelCount, 1);
    EXPECT_EQ(LayersText(m.Model(0)), "1:0-5@10 2:5-25i@20");
    // Thicknesses 5 and 5 stack to 0-5 and 5-10, and the open third layer gets 20 more, down to
    // 30.
    EXPECT_EQ(LayersText(m.Model(1)), "1:0-5@30 2:5-10@40 3:10-30i@50");
    EXPECT_FALSE(m.Model(1)->NullElevation());
}

TEST(ODVReaders, ModelCountIsNotCutAtEightBits)
{
    std::vector<QVariantList> r;
    // All 300 positions share one model number and one place, so they form one group with a single
    // mean model. A count kept in a byte would come out as 300 - 256 = 44, and the average with it
    // would be wrong. The mean of 1 to 300 is 150.5.
    for (int p = 1; p <= 300; ++p)
        r.push_back(G(3, p, 500000, 1, p, 1));
    auto rows = Rows(GerdaFields(), r);
    TekKvODVModels m;
    LoadGerda(m, rows.get());
    ASSERT_EQ(m.StackCount(), 1);
    EXPECT_EQ(m.Model(0)->ModelCount, 300);
    EXPECT_FLOAT_EQ(m.Model(0)->Layer(0)->Rho, 150.5f);
}

TEST(ODVReaders, GenericTableGroupsAndBottoms)
{
    struct Case
    {
        const char *Name;
        bool Grouped, Bottoms, Attrib;
        int Groups;
        QString FirstGroup;
    } cases[] = {
        {"group key", true, true, false, 1, "2:0-5@1 2:0-5@2 ..."},
        {"no group key", false, true, false, 2, ""},
        {"no bottom field", false, false, false, 2, ""},
    };
    for (const Case &c : cases) {
        std::vector<std::pair<QString, TFieldType>> fields = {{"fid", I}, {"lay", I},  {"line", S}, {"x", F},
                                                              {"y", F},   {"elev", F}, {"topd", F}, {"rho", F}};
        // The bottom column exists only in the cases that use it. The field map below leaves its
        // name empty in the others, which is how the reader learns that it must derive the
        // bottoms.
        if (c.Bottoms)
            fields.push_back({"botd", F});
        auto row = [&](int fid, int lay, double top, double bot, QVariant rho) {
            QVariantList l = {fid, lay, "L100", 1.0, 2.0, 10.0, top, rho};
            if (c.Bottoms)
                l << bot;
            return l;
        };
        // All rows share one line name and one place, so only the choice of group key decides
        // where a group ends. The row with the null value checks that a missing resistivity drops
        // the layer.
        auto rows = Rows(fields, {row(7, 1, 0, 5, 1.0), row(7, 2, 5, 12, 2.0), row(8, 1, 0, 5, 3.0),
                                  row(8, 2, 5, 0, Null), row(8, 3, 12, 0, 4.0), row(9, 1, 0, 3, 5.0)});
        TekKvDatasetODVLayerFieldInfo map;
        map.FieldNamePrimaryKey = "fid";
        map.FieldNameLayerKey = "lay";
        map.FieldNameGroupKey = c.Grouped ? "line" : "";
        map.FieldNameXPosition = "x";
        map.FieldNameYPosition = "y";
        map.FieldNameElevation = "elev";
        map.FieldNameLayerTop = "topd";
        map.FieldNameLayerBottom = c.Bottoms ? "botd" : "";
        map.FieldNameLayerValue = "rho";
        map.IsAttributeWell = c.Attrib;
        TekKvODVModels m;
        TLayerArray recs;
        int n = 0, models = 0;
        bool nullElev = true;
        m.ReadModelGeneric(rows.get(), map, recs, n, models, nullElev);
        if (c.Grouped) {
            // Keys 7, 7, 8, 8, 9 at one group and one position: the null value
            // is skipped, the model key changes twice after the first.
            EXPECT_EQ(models, 3) << c.Name;
            EXPECT_EQ(n, 5) << c.Name;
            // The group number comes from the digits of "L100", while the name keeps the key as it
            // is.
            EXPECT_EQ(recs[0].Model, 100) << c.Name;
            EXPECT_EQ(recs[0].Name, "Group no.L100") << c.Name;
            // Records 0 and 1 belong to key 7, so record 2 is the first one of key 8. The ident is
            // made from the primary key.
            EXPECT_EQ(recs[2].Ident, "Position no. 8") << c.Name;
            EXPECT_TRUE(rows->Eof());
        } else {
            // Without a group key the primary key ends the group, so the first call returns only
            // the two layers of key 7.
            EXPECT_EQ(models, 1) << c.Name;
            ASSERT_EQ(n, 2) << c.Name;
            EXPECT_EQ(recs[0].Position, 1) << c.Name;
            EXPECT_EQ(recs[1].Layer, 2) << c.Name;
            if (c.Bottoms) {
                EXPECT_EQ(recs[1].DepBottom, 12) << c.Name;
                // Bottom minus top: 12 - 5 = 7.
                EXPECT_EQ(recs[1].Thickness, 7) << c.Name;
            } else {
                // Tops 0, 5: bottoms 5 and 5, the last one without thickness.
                EXPECT_EQ(recs[0].DepBottom, 5) << c.Name;
                EXPECT_EQ(recs[1].DepBottom, 5) << c.Name;
                EXPECT_EQ(recs[1].Thickness, 0) << c.Name;
            }
            // The next group starts at key 8 (its null value is skipped there).
            recs.clear();
            // Continues where the first call stopped, without moving the cursor back.
            m.ReadModelGeneric(rows.get(), map, recs, n, models, nullElev);
            EXPECT_EQ(n, 2) << c.Name;
            // The layer number is read from its column and not counted, so the layer after the
            // skipped one keeps its 3.
            EXPECT_EQ(recs[1].Layer, 3) << c.Name;
            EXPECT_FALSE(nullElev);
        }
    }
}

TEST(ODVReaders, FillLayerBottomsAndAttributeWells)
{
    TLayerArray a(3);
    a[0].DepTop = 0;
    a[1].DepTop = 5;
    a[2].DepTop = 12;
    // Each bottom becomes the top of the next layer. The last layer has no next one and gets its
    // own top, 12, which leaves it with thickness 0.
    TekKvODVModels::FillLayerBottoms(a);
    EXPECT_EQ(a[0].DepBottom, 5);
    EXPECT_EQ(a[1].DepBottom, 12);
    EXPECT_EQ(a[2].DepBottom, 12);
    EXPECT_EQ(a[2].Thickness, 0);

    auto rows = Rows({{"fid", I}, {"x", F}, {"y", F}, {"v", F}}, {{1, 1.0, 1.0, Null}, {2, 1.0, 1.0, 4.0}});
    // No layer, depth or elevation column is named here, as these rows carry a single value per
    // well.
    TekKvDatasetODVLayerFieldInfo map;
    map.FieldNamePrimaryKey = "fid";
    map.FieldNameXPosition = "x";
    map.FieldNameYPosition = "y";
    map.FieldNameLayerValue = "v";
    map.IsAttributeWell = true;
    TekKvODVModels m;
    TLayerArray recs;
    int n = 0, models = 0;
    // Starts as false, the opposite of the layer tests, so the check below proves that the reader
    // sets it when no elevation column is named.
    bool nullElev = false;
    m.ReadModelGeneric(rows.get(), map, recs, n, models, nullElev);
    // The keys differ but the place is the same, so both rows land in one group that counts as one
    // model.
    ASSERT_EQ(n, 2);
    EXPECT_EQ(models, 1);
    // For an attribute well a null value is kept as NaN, whereas in a layer table the row is
    // dropped. The ident is the bare key, without the "Position no." text.
    EXPECT_TRUE(std::isnan(recs[0].Rho));
    EXPECT_EQ(recs[0].Ident, "1");
    EXPECT_TRUE(nullElev);
}

TEST(ODVReaders, GeoSoftRowsAreModels)
{
    // key, x, y, top1..3, rho1..3
    std::vector<std::pair<QString, TFieldType>> f = {{"K", I},  {"X", F},  {"Y", F},  {"T1", F}, {"T2", F},
                                                     {"T3", F}, {"R1", F}, {"R2", F}, {"R3", F}};
    // One row holds a whole model, with its three layers side by side in columns. Rows 1 and 2
    // share a place and form the first group; rows 3 and 4 stand alone.
    auto rows = Rows(f, {{1, 5.0, 6.0, 0.0, 10.0, 25.0, 11.0, 12.0, 13.0},
                         {2, 5.0, 6.0, 0.0, 10.0, Null, Null, 22.0, 23.0},
                         {3, 7.0, 6.0, 0.0, 10.0, 25.0, Null, 32.0, 33.0},
                         {4, 8.0, 6.0, 0.0, 10.0, 25.0, 41.0, 42.0, 43.0}});
    TekKvDatasetODVLayerColumnInfo map;
    // Columns are given by index from 0, in the order of the field list above. No elevation and no
    // bottom columns are set, so the reader reports a null elevation and derives the bottoms.
    map.ColModelKey = 0;
    map.ColXPosition = 1;
    map.ColYPosition = 2;
    map.NoLayers = 3;
    map.SetColLayerTopArray({3, 4, 5});
    map.SetColLayerValueArray({6, 7, 8});
    TekKvODVModels m; // InifiniteThickness 20
    TLayerArray recs;
    int n = 0, models = 0;
    bool nullElev = false;
    m.ReadModelGeoSoft(rows.get(), map, recs, n, models, nullElev);
    // Two rows of three layers each. Record 3 is therefore the first layer of the second row and
    // record 5 its last.
    ASSERT_EQ(n, 6);
    EXPECT_EQ(models, 2);
    // No bottom columns: tops 0, 10, 25 give bottoms 10, 25 and 45.
    EXPECT_EQ(recs[0].DepBottom, 10);
    EXPECT_EQ(recs[1].DepBottom, 25);
    EXPECT_EQ(recs[2].DepBottom, 45);
    // A null value takes the one before it (the first row's last value).
    EXPECT_EQ(recs[3].Rho, 13);
    // A null top: the previous top plus the infinite thickness.
    EXPECT_EQ(recs[5].DepTop, 30);
    // The missing top became 10 + 20 = 30, and the last layer gets another 20 below it.
    EXPECT_EQ(recs[5].DepBottom, 50);
    EXPECT_EQ(recs[4].Ident, "Position no. 1");
    EXPECT_EQ(recs[4].Name, "Group no. 2");
    EXPECT_TRUE(nullElev);
    // A group whose first value is null makes no model and moves on.
    recs.clear();
    // The carried value does not cross into a new group. Row 3 starts with a null and has nothing
    // to take over, unlike row 2, which borrowed 13 from row 1 of its own group.
    m.ReadModelGeoSoft(rows.get(), map, recs, n, models, nullElev);
    EXPECT_EQ(models, 0);
    recs.clear();
    // Reaching row 4 shows that the group without a model was still passed over. A cursor left
    // standing there would make a load loop without end.
    m.ReadModelGeoSoft(rows.get(), map, recs, n, models, nullElev);
    EXPECT_EQ(models, 1);
    EXPECT_EQ(recs[0].Rho, 41);
    EXPECT_TRUE(rows->Eof());
}

TEST(ODVReaders, PortalTableLinesAndBottoms)
{
    auto rows = Rows({{"id", S},
                      {"line", S},
                      {"lineposition", I},
                      {"px", F},
                      {"py", F},
                      {"value", S},
                      {"layernum", I},
                      {"elevation", F},
                      {"layertop", F},
                      {"layerbottom", F}},
                     {{"a", "L012", 4, 1.0, 2.0, "15.5", 1, Null, -0.0, Null},
                      {"a", "L012", 4, 1.0, 2.0, "x", 2, Null, -3.0, -9.0},
                      {"a", "L012", 4, 1.0, 2.0, Null, 3, Null, 9.0, Null},
                      {"b", Null, 1, 3.0, 4.0, "1", 1, 5.0, 0.0, 2.0}});
    TekKvODVModels m;
    TLayerArray recs;
    int n = 0, models = 0;
    // The names of the two coordinate columns are passed in; the other columns are found by their
    // fixed names.
    m.ReadModelPortalTable(rows.get(), "px", "py", recs, n, models);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(models, 1);
    // "L012" gives 12: the letter and the leading zero fall away.
    EXPECT_EQ(recs[0].Model, 12);
    EXPECT_EQ(recs[0].Position, 4);
    EXPECT_EQ(recs[0].Name, "Group no.12");
    EXPECT_EQ(recs[0].Rho, 15.5);
    // Values arrive as text. A text that is no number becomes -999999, while a null becomes 0, so
    // the two cases stay distinct in the records.
    EXPECT_EQ(recs[1].Rho, -999999);
    EXPECT_EQ(recs[2].Rho, 0);
    // A missing bottom takes the next top; the last one becomes 0 (no thickness).
    EXPECT_EQ(recs[0].DepBottom, 3);
    // Depths may come with a minus sign and are stored as positive numbers: -3 is read as 3 and -9
    // as 9, while the plain 9 of the third row stays 9.
    EXPECT_EQ(recs[1].DepBottom, 9);
    EXPECT_EQ(recs[2].DepBottom, 0);
    EXPECT_EQ(recs[2].Thickness, 0);
    recs.clear();
    m.ReadModelPortalTable(rows.get(), "px", "py", recs, n, models);
    EXPECT_EQ(models, 1);
    EXPECT_EQ(recs[0].Model, 0) << "no line: group 0";
    EXPECT_TRUE(rows->Eof());
}

TEST(ODVBuilder, LayersFromThicknessesAndDepths)
{
    struct Case
    {
        bool UseDepths;
        std::vector<std::array<double, 3>> Layers; // thickness, top, bottom
        QString Expected;
    } cases[] = {
        {false, {{5, 99, 0}, {10, 0, 0}, {0, 0, 0}}, "1:0-5@1 2:5-15@2 3:15-35i@3"},
        {true, {{0, 40, 0}}, "1:40-60i@1"},
        {true, {{0, 2, 7}, {0, 7, 9}}, "1:2-7@1 2:7-9@2"},
    };
    // With thicknesses the depth columns are ignored, even the top of 99, and layers stack from 0:
    // 5, then 15, then 15 + 20 = 35 for the open one. With depths a bottom of 0 means open, so a
    // top of 40 gives 60, while a last layer with a real bottom of 9 stays closed.
    for (const Case &c : cases) {
        TekKvODVModels m;
        m.UseDepths = c.UseDepths;
        TLayerArray recs;
        for (size_t i = 0; i < c.Layers.size(); ++i) {
            TLayerRec r;
            r.Layer = int(i) + 1;
            r.Rho = double(i) + 1;
            r.Thickness = c.Layers[i][0];
            r.DepTop = c.Layers[i][1];
            r.DepBottom = c.Layers[i][2];
            recs.push_back(r);
        }
        // The first record supplies the data of the model as a whole, and AddModelLayers then adds
        // the layers from the given range. UseDepths must be set before that, since it decides how
        // the layers are placed.
        TekKvODVModel *model = m.CreateModelFromRecord(recs[0], 1, false);
        m.AddModelLayers(model, recs, 0, int(recs.size()));
        EXPECT_EQ(LayersText(model), c.Expected);
    }
}

TEST(ODVBuilder, PacesIdentsCarryThePosition)
{
    // The position is padded with zeros to three digits, so 5 becomes .005 while 123 needs no
    // padding.
    const std::pair<int, const char *> cases[] = {{5, "A12.005"}, {12, "A12.012"}, {123, "A12.123"}};
    for (const auto &[pos, expected] : cases) {
        TekKvODVModels m;
        TLayerRec r;
        r.Ident = "A12";
        r.Position = pos;
        EXPECT_EQ(m.CreateModelFromRecord(r, 1, true)->IDStr(), expected);
        // The same record is used again after the suffix was added, so this also shows that the
        // record's own ident is left unchanged.
        EXPECT_EQ(m.CreateModelFromRecord(r, 1, false)->IDStr(), "A12");
    }
}

TEST(ODVJson, ModelsOfTheReply)
{
    TekKvDatasetODV ds;
    TekKvODVModels m;
    // The reply mixes the forms the reader must accept: "NaN" as an elevation, a coordinate given
    // as text, and bottoms that are null or an empty text.
    const QString reply = R"({"result":{"count":2,"minX":1,"maxX":9,"minY":2,"maxY":8,"mdls":[
        {"x":1,"y":2,"e":"NaN","lyrs":[{"t":0,"b":5,"v":10},{"t":5,"b":null,"v":null},{"t":9,"b":null,"v":30}]},
        {"x":"9","y":8,"e":4.5,"lyrs":[{"t":0,"b":null,"v":7},{"t":3,"b":"","v":8}]}]}})";
    ASSERT_TRUE(m.LoadModelsFromJson(&ds, reply));
    ASSERT_EQ(m.StackCount(), 2);
    // The load also fills the dataset with the count and the extent named in the reply.
    EXPECT_EQ(ds.ModelCount, 2);
    EXPECT_EQ(ds.ExtentSource().MaxX(), 9);
    EXPECT_EQ(m.Model(0)->Elevation(), 0);
    // The entry without a value adds no layer but is counted.
    EXPECT_EQ(LayersText(m.Model(0)), "1:0-5@10 3:9-29i@30");
    // A missing bottom takes the top of the next layer, so the first layer ends at 3. The last one
    // has no next layer and becomes infinite, ending at 3 + 20 = 23.
    EXPECT_EQ(LayersText(m.Model(1)), "1:0-3@7 2:3-23i@8");
    EXPECT_EQ(m.Model(1)->ModelID, 1);
    EXPECT_EQ(m.Model(1)->ModelPOS, 1);
    EXPECT_EQ(m.Model(1)->ModelCount, 0);

    TekKvODVModels bad;
    try {
        bad.LoadModelsFromJson(&ds, R"({"result":{"mdls":[]}})");
        // FAIL leaves the test by returning and not by throwing, so the catch below does not
        // swallow it.
        FAIL() << "a reply without a count";
    } catch (const kv::EKvError &e) {
        EXPECT_TRUE(e.Message().contains("result.count")) << e.Message().toStdString();
    }
}

// A model count that is no whole number of the models listed is refused with
// a message, never made an integer (1e300 and the like once were, unchecked).
TEST(ODVJson, CountsThatAreNoWholeNumberOfModelsAreRefused)
{
    TekKvDatasetODV ds;
    // 3e9 is a whole number but beyond the 2147483647 that a 32-bit integer holds. The quoted
    // forms check that a count given as text goes through the same test.
    for (const char *count : {"1e300", "-1e300", "-1", "2.5", "3e9", "\"1e300\"", "\"-5\""}) {
        TekKvODVModels m;
        // The rest of the reply is well formed and lists one model, so the count is the only
        // reason to refuse it.
        const QString reply = QStringLiteral(R"({"result":{"count":%1,"minX":1,"maxX":9,"minY":2,"maxY":8,)"
                                             R"("mdls":[{"x":1,"y":2,"lyrs":[]}]}})")
                                  .arg(QLatin1String(count));
        EXPECT_THROW(m.LoadModelsFromJson(&ds, reply), kv::EKvError) << count;
        // The count is checked before models are added, so a refused reply leaves the object
        // empty.
        EXPECT_EQ(m.StackCount(), 0) << count;
    }
}

// Models of given layer thicknesses (and resistivity 10 x layer number).
void AddModel(TekKvODVModels &m, double AX, double AY, const std::vector<double> &AThick, double AElev = 0)
{
    TLayerArray recs;
    // One record is filled anew for each layer and copied into the array; place and elevation stay
    // the same throughout. No depths are set, so the helper suits models that stack by thickness.
    TLayerRec r;
    r.Easting = AX;
    r.Northing = AY;
    r.Elevation = AElev;
    for (size_t i = 0; i < AThick.size(); ++i) {
        r.Layer = int(i) + 1;
        r.Thickness = AThick[i];
        r.Rho = 10.0 * (double(i) + 1);
        recs.push_back(r);
    }
    // Reads the first record, so the list of thicknesses must not be empty.
    TekKvODVModel *model = m.CreateModelFromRecord(recs[0], 1, false);
    m.AddModelLayers(model, recs, 0, int(recs.size()));
}

TEST(ODVStatistics, LayerCountsAndThicknessVariation)
{
    struct Case
    {
        std::vector<std::vector<double>> Models;
        int NoLayers, MaxNoLayers;
        bool LSI;
    } cases[] = {
        {{{5, 10, 2}, {5.0005, 12, 2}}, 3, 3, false},
        {{{5, 10, 2}, {6, 12, 2}}, 3, 3, true},
        {{{5, 10, 2}, {5, 10, 2, 4}}, -1, 4, false},
        {{{1, 1, 1, 1, 1}}, -1, 5, false},
    };
    // A first layer of 5 against 5.0005 counts as no variation, even though the second layer
    // changes from 10 to 12. With 6 in its place variation is allowed, although the last layers
    // are equal. Models with different numbers of layers give -1 as the common number and rule
    // variation out.
    for (const Case &c : cases) {
        TekKvODVModels m;
        for (const auto &t : c.Models)
            AddModel(m, 0, 0, t);
        EXPECT_EQ(m.NoLayers(), c.NoLayers);
        EXPECT_EQ(m.MaxNoLayers(), c.MaxNoLayers);
        EXPECT_EQ(m.LSIThicknessAllowed(), c.LSI);
    }
    TekKvODVModels m;
    AddModel(m, 0, 0, {1, 2});
    // Asking for the range first makes the object work it out for 10 to 20, so an old result that
    // survived Clear would show in the next check.
    EXPECT_EQ(m.MinRho(), 10);
    EXPECT_EQ(m.MaxRho(), 20);
    m.Clear();
    AddModel(m, 0, 0, {1, 2, 3});
    EXPECT_EQ(m.MaxRho(), 30) << "Clear resets the range";
}

TEST(ODVSamples, SamplesWeightTheLayersOfEachInterval)
{
    TekKvODVModels m;
    AddModel(m, 100, 200, {4, 30}, 50); // depth 34: layers 0-4 (10) and 4-34 (20)
    AddModel(m, 100, 200, {5}, 50);     // depth 5: shorter than the interval
    const auto pts = m.SampleModels(10);
    // Only whole intervals give samples: a depth of 34 holds three of 10 and the remaining 4 are
    // dropped, while the model of depth 5 gives none.
    ASSERT_EQ(pts->Count(), 3);
    EXPECT_DOUBLE_EQ((*pts)[0]->Elevation(), 45);
    // Samples sit in the middle of their interval. The third covers depths 20 to 30, so it lies at
    // 50 - 25 = 25.
    EXPECT_DOUBLE_EQ((*pts)[2]->Elevation(), 25);
    // Direct sum over the interval 0-10: 10 x 0.4 + 20 x 0.6.
    EXPECT_DOUBLE_EQ((*pts)[0]->Value(), 16);
    EXPECT_DOUBLE_EQ((*pts)[1]->Value(), 20);
    EXPECT_EQ(m.SampleModels(0)->Count(), 0) << "an interval of 0 gives no samples (no division by zero)";
}

TEST(ODVMeshes, ChainsOfModels)
{
    struct Case
    {
        int Every;
        double Rad;
        int Blank;
        std::vector<std::vector<int>> Chains;
    } cases[] = {
        {1, 150, -1, {{0, 1, 2, 3, 4, 5, 6, 7, 8}}},
        {5, 150, -1, {{0}, {5}}},
        {1, 250, 4, {{0, 1, 2, 3, 5, 6, 7, 8}}},
        {1, 150, 4, {{0, 1, 2, 3}, {5, 6, 7, 8}}},
    };
    // The models stand 100 apart and the last of the ten joins no chain. Taking every fifth leaves
    // 0 and 5, which are 500 apart, so each is a chain of its own. With model 4 blanked the gap
    // from 3 to 5 is 200: a radius of 250 bridges it and one of 150 splits the line.
    for (const Case &c : cases) {
        TekKvODVModels m;
        for (int i = 0; i < 10; ++i)
            AddModel(m, 100.0 * i, 0, {5, 5});
        if (c.Blank >= 0)
            m.Stacks(c.Blank)->SetBlanked(true);
        m.MeshesShowEvery = c.Every;
        m.MeshesSearchRad = c.Rad;
        m.UpdateMeshes();
        std::vector<std::vector<int>> chains;
        for (int k = 0; k < m.MeshCount(); ++k)
            chains.push_back(m.Mesh(k).ODVModelList);
        EXPECT_EQ(chains, c.Chains) << c.Every << " " << c.Rad;
    }
}

TEST(ODVMeshes, LongLinesAreCutIntoPiecesThatShareTheirEnds)
{
    TekKvODVModels m;
    // Without the last model, 2 x MaxCurtainModels + 9 remain. Two full pieces that share a model
    // cover one less than twice the maximum, so ten models are left for a third piece.
    const int n = 2 * TekKvODVModels::MaxCurtainModels + 10;
    for (int i = 0; i < n; ++i)
        AddModel(m, 10.0 * i, 0, {5, 5});
    m.MeshesShowEvery = 1;
    m.UpdateMeshes();
    ASSERT_EQ(m.MeshCount(), 3);
    std::vector<int> joined; // every model once, in order, over the pieces
    for (int k = 0; k < m.MeshCount(); ++k) {
        const auto &list = m.Mesh(k).ODVModelList;
        EXPECT_LE(int(list.size()), TekKvODVModels::MaxCurtainModels);
        if (k > 0)
            EXPECT_EQ(list.front(), joined.back()) << "pieces share their end model";
        // From the second piece on the first model is skipped, because it was already added as the
        // end of the piece before. Without the shared model there would be a gap in the curtain
        // between two pieces.
        joined.insert(joined.end(), list.begin() + (k > 0 ? 1 : 0), list.end());
    }
    ASSERT_EQ(int(joined.size()), n - 1);
    for (int i = 0; i < n - 1; ++i)
        EXPECT_EQ(joined[size_t(i)], i);
}

TEST(ODVMeshes, SearchRadiusIsARunningHalvingAverage)
{
    TekKvODVModels m;
    // With fewer than two models there is no distance to measure, and the radius falls back to
    // 100.
    EXPECT_EQ(m.CalcMeshSearchRadius(5), 100);
    AddModel(m, 0, 0, {1});
    EXPECT_EQ(m.CalcMeshSearchRadius(5), 100);
    AddModel(m, 100, 0, {1});
    AddModel(m, 300, 0, {1});
    AddModel(m, 400, 0, {1});
    // The distances are 100, 200 and 100. Halving step by step gives 100, then (100 + 200) / 2 =
    // 150, then (150 + 100) / 2 = 125. The expected radius is ten times that, twice the 5 passed
    // in. A plain mean of 133.3 would give another result.
    EXPECT_EQ(m.CalcMeshSearchRadius(5), 1250);
}

TEST(ODVMeshes, ZipperAndCamera)
{
    TekKvODVModels m;
    AddModel(m, 0, 0, {5, 10, 5});
    AddModel(m, 100, 0, {7, 3});
    AddModel(m, 200, 0, {7, 3});
    TekKvODVPointList a, b;
    TekKvODVModels::BuildModelPoints(m.Model(0), 0, a);
    TekKvODVModels::BuildModelPoints(m.Model(1), 1, b);
    // A model gives one point for its top and one for the bottom of each layer, so three layers
    // make 4 points and two make 3.
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 3u);
    std::vector<const TekKvODVMeshPoint *> tris;
    TekKvODVModels::StitchModels(a, b, tris);
    // Each step down either side adds one triangle: 3 steps on the first model and 2 on the second
    // make 5 triangles, or 15 corners. The corners are pointers into the two lists, which must
    // stay alive and unchanged while they are used.
    ASSERT_EQ(tris.size(), 15u);
    // Elevations -5 (A) and -7 (B): A first.
    EXPECT_EQ(tris[0], &a[1]);
    // Equal elevations take the first model's point first.
    TekKvODVPointList c = b;
    // The copy has the same elevations as the original, so only the address tells which side the
    // zipper moved down first.
    tris.clear();
    TekKvODVModels::StitchModels(b, c, tris);
    EXPECT_EQ(tris[0], &b[1]);

    m.MeshesShowEvery = 1;
    m.MeshesSearchRad = 500;
    m.MeshesMaxDist = 1000;
    m.UpdateMeshes();
    ASSERT_EQ(m.MeshCount(), 1);
    EXPECT_EQ(m.Mesh(0).ODVModelList.size(), 2u) << "the last model joins no chain";
    TekStackViewInfo v;
    v.CameraPosition = osg::Vec3d(50, 0, 500); // south of the models (scene Z points south)
    v.Heading = 0;                             // looking north
    m.UpdateMeshDetail(v);
    EXPECT_TRUE(m.Mesh(0).DetailIsOn);
    // The same 5 triangles as stitched by hand above, as the chain joins the same two models.
    EXPECT_EQ(m.MeshTriangleCount(), 5u);
    v.Heading = 180; // looking away: dropped although close
    m.UpdateMeshDetail(v);
    EXPECT_FALSE(m.Mesh(0).DetailIsOn);
    EXPECT_EQ(m.MeshTriangleCount(), 0u);
    v.Heading = 0;
    // Heading 0 would switch the curtain on again, so its staying off shows that the earlier
    // decision is kept while Skip is set.
    v.Skip = true; // navigating: nothing is decided
    m.UpdateMeshDetail(v);
    EXPECT_FALSE(m.Mesh(0).DetailIsOn);
}

// ---- cache records ----

struct Bytes
{
    QByteArray Data;
    // Must be declared after Data, since it takes its address and members are initialised in the
    // order of declaration.
    QDataStream S{&Data, QIODevice::WriteOnly};
    Bytes()
    {
        // QDataStream writes big-endian by default, but the cache is little-endian. The precision
        // setting applies to float and double alike, which is why Dbl has to switch it for one
        // value and back again.
        S.setByteOrder(QDataStream::LittleEndian);
        S.setFloatingPointPrecision(QDataStream::SinglePrecision);
    }
    void Str(const QByteArray &s)
    {
        // Strings have a 16-bit length and then the bare bytes. Streaming the QByteArray directly
        // would write a 32-bit length instead.
        S << quint16(s.size());
        S.writeRawData(s.constData(), int(s.size()));
    }
    void Wor(quint16 v) { S << v; }
    void Int(qint32 v) { S << v; }
    void Byt(quint8 v) { S << v; }
    void Boo(bool v) { S << quint8(v ? 1 : 0); }
    void Sin(float v) { S << v; }
    void Dbl(double v)
    {
        S.setFloatingPointPrecision(QDataStream::DoublePrecision);
        S << v;
        S.setFloatingPointPrecision(QDataStream::SinglePrecision);
    }
};

// One model of two layers as a cache of that version holds it.
QByteArray LegacyModelsFile(int v)
{
    Bytes b;
    // The signature is written without a length. Together with the version and the class name it
    // forms the header, which ReadHeader must consume before the models are loaded.
    b.S.writeRawData("KvDAT", 5);
    b.Wor(quint16(v));
    b.Str("TekKvODVModels");
    b.Int(1);
    b.Str("M1");
    // Up to version 3 coordinates are single precision. Near 6,100,000 a float only steps by 0.5,
    // so the .75 used for later versions survives only if it is written and read as a double.
    if (v <= 3) {
        b.Sin(512000.5f);
        b.Sin(6100000.0f);
    } else {
        b.Dbl(512000.25);
        b.Dbl(6100000.75);
    }
    b.Sin(12.5f);
    // A strict comparison: the field exists from version 9 on. A wrong gate would shift the
    // reading of everything after it.
    if (v > 8)
        b.Int(0);
    b.Str("Top");
    b.Sin(12.5f);
    b.Boo(false);
    b.Str("");
    b.Boo(true);
    if (v > 2)
        b.Boo(false);
    if (v > 5) {
        b.Sin(0);
        b.Sin(0);
    }
    b.Wor(2);
    // The layers run from 0 to 5 and from 5 to 10, with resistivities 100 and 101, so that a
    // swapped or shifted layer is noticed.
    for (int l = 0; l < 2; ++l) {
        b.Wor(quint16(l + 1));
        b.Sin(l * 5.0f);
        b.Sin(l * 5.0f + 5);
        b.Boo(false);
        b.Int(0x0000FF);
        b.Sin(100.0f + l);
    }
    // From here on come the fields of the model itself, after those of the stack and its layers:
    // model number, position, name and, further down, dataset and tag.
    b.Int(12);
    b.Int(3);
    b.Str("Model twelve");
    b.Int(44);
    b.Int(-1);
    b.Str("tag");
    // The last two fields were added at the end of the record, the count as a byte and the cluster
    // as a 32-bit integer.
    if (v >= 2)
        b.Byt(4);
    if (v >= 13)
        b.Int(7);
    return b.Data;
}

class ODVCache : public ::testing::Test
{
protected:
    // Writes the bytes to disk and returns the file opened and read past its header, ready for
    // LoadStacksStream. The fixture owns it, so the pointer holds only until the next call.
    TekKvCacheFile *FileWith(const QByteArray &data)
    {
        const QString path = dir.filePath("odv.kvdat");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        // Closed before the file is opened again for reading, so that no bytes are still waiting
        // in the write buffer.
        f.close();
        file = std::make_unique<TekKvCacheFile>(QStringLiteral("TekKvODVModels"));
        file->SetFileNameFull(path);
        file->StreamOpen();
        file->ReadHeader();
        return file.get();
    }
    QTemporaryDir dir;
    std::unique_ptr<TekKvCacheFile> file;
};

TEST_F(ODVCache, EveryVersionGateReads)
{
    // The versions lie on both sides of every gate in the record: 1 and 2, 2 and 3, 3 and 5, 5 and
    // 9, 12 and 13. The fields checked near the end of the record would come out wrong if an
    // earlier one were read with the wrong size.
    for (int v : {1, 2, 3, 5, 9, 12, 13, 18}) {
        TekKvODVModels m;
        m.LoadStacksStream(FileWith(LegacyModelsFile(v)));
        ASSERT_EQ(m.StackCount(), 1) << v;
        const TekKvODVModel *model = m.Model(0);
        EXPECT_EQ(model->IDStr(), "M1") << v;
        EXPECT_EQ(model->ModelID, 12) << v;
        EXPECT_EQ(model->ModelPOS, 3) << v;
        EXPECT_EQ(model->ModelName, "Model twelve") << v;
        EXPECT_EQ(model->Dataset, 44) << v;
        EXPECT_EQ(model->Tag, "tag") << v;
        // A field that the version does not have leaves the value at 0.
        EXPECT_EQ(model->ModelCount, v >= 2 ? 4 : 0) << v;
        EXPECT_EQ(model->Cluster, v >= 13 ? 7 : 0) << v;
        EXPECT_TRUE(model->NullElevation()) << v;
        ASSERT_EQ(model->CylinderLayerInfos()->Count(), 2) << v;
        EXPECT_EQ(model->Layer(1)->Rho, 101.0f) << v;
        EXPECT_EQ(model->Layer(1)->Top, 5.0f) << v;
    }
}

TEST_F(ODVCache, RoundTripIsByteForByteAndWideCountsStoreAsByte)
{
    TekKvODVModels a;
    a.LoadStacksStream(FileWith(LegacyModelsFile(18)));
    auto save = [&](TekKvODVModels &AModels) {
        // A separate name, so that saving does not overwrite the file from which the object was
        // loaded.
        const QString path = dir.filePath("again.kvdat");
        TekKvCacheFile out(QStringLiteral("TekKvODVModels"));
        out.SetFileNameFull(path);
        out.StreamCreate();
        out.WriteHeader();
        AModels.SaveStacksStream(&out);
        // The stream is released before the file is read back, so that everything written has
        // reached it.
        out.StreamFree();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    };
    // Equal bytes also mean that files are written as version 18, with each field in the order the
    // reader expects.
    EXPECT_EQ(save(a), LegacyModelsFile(18));
    a.Model(0)->ModelCount = 300;
    TekKvODVModels b;
    b.LoadStacksStream(FileWith(save(a)));
    // The count is limited when stored, not wrapped: cutting it to eight bits would give 44.
    EXPECT_EQ(b.Model(0)->ModelCount, 255) << "the record's byte holds at most 255";

    // An empty object writes the header and a count of 0.
    TekKvODVModels empty;
    const QByteArray e = save(empty);
    // The file ends with the 32-bit number of models, so its last four bytes are zero.
    EXPECT_EQ(e.right(4), QByteArray(4, '\0'));
}

TEST(ODVXml, SettingsRoundTripAndDefaults)
{
    QTemporaryDir dir;
    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    {
        // The block destroys the first object before the second one reads, so the values can only
        // come from the XML.
        TekKvODVModels m;
        m.CacheManager()->SetCacheFolder(dir.path());
        m.Slope = 0.25;
        m.UseDepths = true;
        m.MeshesSearchRad = 1234.5678;
        m.MeshesShowEvery = 3;
        m.DataSubType = "HM";
        m.SnapSTD = 0.125;
        m.SnapPrefix = "odv";
        m.IncNormSurfaceName = "Terrain";
        AddModel(m, 0, 0, {1, 2});
        AddModel(m, 0, 0, {1, 3});
        // These two calls work out the range and the layer count, which are then saved with the
        // settings.
        m.MinRho(); // 10
        m.NoLayers();
        m.GLMeshes()->SetVisible(false);
        m.SaveXML(doc, node);
    }
    // The prefix is stored under an element name that starts with F, unlike its member, and the
    // deviation is not stored under its member's name, although its value does come back below.
    // Files depend on these names.
    EXPECT_EQ(node.firstChildElement("FSnapPrefix").text(), "odv");
    EXPECT_TRUE(node.firstChildElement("SnapSTD").isNull());
    TekKvODVModels r;
    r.CacheManager()->SetCacheFolder(dir.path());
    r.LoadXML(doc, node);
    EXPECT_EQ(r.Slope, 0.25);
    EXPECT_TRUE(r.UseDepths);
    EXPECT_DOUBLE_EQ(r.MeshesSearchRad, 1234.5678);
    EXPECT_EQ(r.MeshesShowEvery, 3);
    EXPECT_EQ(r.DataSubType, "HM");
    EXPECT_EQ(r.SnapSTD, 0.125);
    EXPECT_EQ(r.IncNormSurfaceName, "Terrain");
    EXPECT_FALSE(r.GLMeshes()->Visible());
    // Read from the stored fields, as the reloaded object has been given no models from which to
    // work them out.
    EXPECT_EQ(r.MinRhoField(), 10);
    EXPECT_EQ(r.NoLayersField(), 2);

    // A node without any child elements: each setting that is missing must keep its default and
    // not become 0.
    QDomElement bare = doc.createElement("Bare");
    TekKvODVModels d;
    d.CacheManager()->SetCacheFolder(dir.path());
    d.LoadXML(doc, bare);
    EXPECT_EQ(d.MeshesShowEvery, 5);
    EXPECT_EQ(d.InifiniteThickness(), 20);
}

} // namespace
