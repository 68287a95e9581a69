// The statements of the 1D model dataset as text, per schema and dialect:
// the model query of the geophysics schema (filters bound, editions,
// supplementary layers, line numbers, position quoting for Access, Firebird,
// SQL Server and Oracle), its extent, the layer-table query (column list on
// cloud sources, every n-th model), GeoSoft queries, the edition and type
// lists, and the queries of one position.
#include "kvDatasetODV.h"

#include "kvDatasetInfo.h"
#include "kvSource.h"
#include "kvSourceGeoSoft.h"
#include "qmTypes.h"

#include <gtest/gtest.h>

namespace odvsqltest {

using ST = TekKvSourceType;
using SST = TekKvSourceSubType;

// Makes the row limit settable, since FSrcMaxLimit can only be reached from a derived class here.
// The number set is the one that shows up in the text as TOP 50, FIRST 50 or ROWNUM <= 50.
class TTestODV : public TekKvDatasetODV
{
public:
    void SetLimit(int ALimit) { FSrcMaxLimit = ALimit; }
};

// Builds a TekKvSourceFile whatever type it is told to be. The tests only compare text, so a
// source needs nothing but its type, subtype and name, and no connection is opened.
std::unique_ptr<TekKvSource> Src(ST AType, SST ASub, const QString &AName = "Src")
{
    auto s = std::make_unique<TekKvSourceFile>();
    s->SetSourceType(AType);
    s->SetSourceSubType(ASub);
    s->SetSourceName(AName);
    return s;
}

// The order is min X, max X, min Y, max Y. The fractions make the rounding visible: lower bounds
// go down (100.7 to 100, 300.3 to 300) and upper bounds go up (200.2 to 201, 400.9 to 401), so the
// band never cuts into the extent.
const TqmExtent Extent(100.7, 200.2, 300.3, 400.9);

// Gives the seven lines of the rounded Extent: four conditions with three ANDs between them and
// none at either end. Callers add the joining AND themselves and cut out exactly seven lines with
// mid() when they compare. The numbers are written out, so a change to Extent has to be repeated
// here.
QStringList Band(const QString &X, const QString &Y)
{
    return {"  (" + X + " >= 100)", "    AND", "  (" + X + " <= 201)", "    AND",
            "  (" + Y + " >= 300)", "    AND", "  (" + Y + " <= 401)"};
}

// One row holds what differs between dialects; the tests build the rest of the expected text
// around it.
struct TDialect
{
    const char *Name;
    ST Type;
    SST Sub;
    // Empty for Oracle, where the SELECT line keeps only its trailing space and the limit moves to
    // the WHERE clause.
    QString Top;  // the SELECT line's limit for 50 rows
    QString Pos;  // POSITION as the dialect writes it
    // Firebird and Oracle compare with LIKE case-sensitively, so the column is wrapped in UPPER to
    // meet the upper-cased bound value. The other two rows compare the bare column.
    QString Like; // the start of a parameter comparison of DATATYPE
    bool RowNum;  // Oracle's ROWNUM line
};

// Three tests loop over this table: the model query, the supplementary layers and the queries of
// one position. A new row therefore has to hold for all of them.
const TDialect Dialects[] = {
    {"Access", ST::stAccess, SST::sstAccessGerda, "TOP 50", "[POSITION]", "  (ODVMODSE.DATATYPE LIKE", false},
    {"Firebird", ST::stFirebird, SST::sstFirebirdGerda, "FIRST 50", "\"POSITION\"", "  (UPPER(ODVMODSE.DATATYPE) LIKE",
     false},
    {"SQL Server", ST::stMSSQL, SST::sstMSSQLGerda, "TOP 50", "[POSITION]", "  (ODVMODSE.DATATYPE LIKE", false},
    {"Oracle", ST::stOracle, SST::sstOracleGerda, "", "POSITION", "  (UPPER(ODVMODSE.DATATYPE) LIKE", true},
};

TEST(ODVStatements, GerdaModelsPerDialect)
{
    for (const TDialect &d : Dialects) {
        const auto src = Src(d.Type, d.Sub);
        TTestODV ds;
        // Must be the same number as in the Top texts and in the ROWNUM line below.
        ds.SetLimit(50);
        ds.SetSupportsEdition(true);
        QStringList sql;
        // After the edition 7 come the layer bounds 3 and 20, then the switches for the lower
        // bound, the upper bound and the line numbers. With true, false, true the text gets
        // NUMLAYERS > 3 and LINENO, while the 20 appears nowhere.
        ds.GenerateSQL(src.get(), sql, Extent, "SkyTEM", "(all)", "", 7, 3, 20, true, false, true);
        // LINENO takes a line of its own at index 1 and pushes the column list to index 2. The
        // tests that read sql[1] as the column list depend on line numbers being off.
        QStringList want = {
            "SELECT " + d.Top,
            " ODVPOS.LINENO, ",
            " MODEL.NAME, MODEL.IDENT, MODEL.EDITION, ODVMODSE.DATATYPE, ODVMODSE.DATSUBTYPE, ODVPOS.MODEL, ODVPOS."
                + d.Pos
                + ", ODVPOS.XUTM, ODVPOS.YUTM, ODVPOS.ELEVATION, ODVLAYER.LAYER, ODVLAYER.THICKNESS, ODVLAYER.DEPTOP, "
                  "ODVLAYER.DEPBOTTOM, ODVLAYER.RHO",
            "FROM",
            "  MODEL, ODVMODSE, ODVPOS, ODVLAYER",
            "WHERE",
            "  (MODEL.MODEL = ODVPOS.MODEL)",
            "    AND",
            "  (ODVMODSE.MODEL = ODVPOS.MODEL)",
            "    AND",
            "  (ODVPOS.MODEL = ODVLAYER.MODEL)",
            "    AND",
            "  (ODVPOS." + d.Pos + " = ODVLAYER." + d.Pos + ")",
            "    AND",
            d.Like + " :DATATYPE)",
            "    AND",
            "  (MODEL.EDITION = 7)",
            "    AND",
            "  (ODVPOS.NUMLAYERS > 3)",
            "    AND"};
        want << Band("ODVPOS.XUTM", "ODVPOS.YUTM");
        // The limit is one more WHERE condition here, so it needs its own AND and has to stand
        // before ORDER BY.
        if (d.RowNum)
            want << "    AND"
                 << "  ROWNUM <= 50 ";
        want << "ORDER BY "
             << " ODVPOS.MODEL, ODVPOS." + d.Pos
                    + ", ODVLAYER.LAYER, ODVLAYER.THICKNESS, ODVLAYER.DEPTOP, ODVLAYER.DEPBOTTOM, ODVPOS.LINENO";
        EXPECT_EQ(sql, want) << d.Name << "\n" << sql.join('\n').toStdString();
        // The type is bound, upper-cased, never written into the text.
        ASSERT_EQ(ds.SQLParams.size(), 1u) << d.Name;
        EXPECT_EQ(ds.SQLParams[0].first, "DATATYPE");
        EXPECT_EQ(ds.SQLParams[0].second.toString(), "SKYTEM");
        // The search ignores case, so it would find the value as typed as well as its upper-cased
        // form.
        EXPECT_FALSE(sql.join(' ').contains("SkyTEM", Qt::CaseInsensitive));
    }
}

TEST(ODVStatements, GerdaModelSelectionVariants)
{
    const auto src = Src(ST::stFirebird, SST::sstFirebirdGerda);
    // Fixes everything but type, subtype and edition: no condition text, both layer bounds off and
    // no line numbers. The column list is therefore always sql[1]. The dataset is passed in so
    // that each block can set its own flags and read SQLParams afterwards.
    auto lines = [&](TTestODV &ds, const QString &type, const QString &sub, int edition) {
        QStringList sql;
        ds.GenerateSQL(src.get(), sql, Extent, type, sub, "", edition, 0, 10, false, false, false);
        return sql;
    };
    {
        // "(all)", edition 0: no selection lines, edition column 0.
        TTestODV ds;
        // Edition support alone does not bring in the column: with edition 0 the statement still
        // selects the constant 0, whereas edition 7 in the test above selects MODEL.EDITION.
        ds.SetSupportsEdition(true);
        const QStringList sql = lines(ds, "(all)", "(all)", 0);
        EXPECT_TRUE(sql[1].startsWith(" MODEL.NAME, MODEL.IDENT, 0 as EDITION, ")) << sql[1].toStdString();
        // The prefix covers both placeholders, :DATATYPE and :DATSUBTYPE.
        EXPECT_FALSE(sql.join(' ').contains(":DAT"));
        EXPECT_FALSE(sql.join(' ').contains("MODEL.EDITION ="));
        EXPECT_TRUE(ds.SQLParams.empty());
        EXPECT_FALSE(sql.join(' ').contains("LINENO"));
    }
    {
        // "()" is a type like any other: only "(all)" switches it off.
        TTestODV ds;
        // Only the bound values matter here, so the returned text is dropped. The type is bound
        // first and the subtype second.
        lines(ds, "()", "Sub", 0);
        ASSERT_EQ(ds.SQLParams.size(), 2u);
        EXPECT_EQ(ds.SQLParams[0].second.toString(), "()");
        EXPECT_EQ(ds.SQLParams[1].first, "DATSUBTYPE");
    }
    {
        // Multi-edition: the ids as a list, type and edition arguments unused.
        TTestODV ds;
        ds.SetSupportsEdition(true);
        ds.MultiEditionImport = true;
        ds.EditionIDs = {3, 5, 8};
        // "X" and "Y" would bind two parameters and 4 would add an equality condition if the list
        // of ids did not take their place.
        const QStringList sql = lines(ds, "X", "Y", 4);
        EXPECT_TRUE(sql.contains("  (MODEL.EDITION IN (3,5,8))"));
        EXPECT_TRUE(sql[1].contains(", MODEL.EDITION, "));
        EXPECT_TRUE(ds.SQLParams.empty());
        EXPECT_FALSE(sql.contains("  (MODEL.EDITION = 4)"));
    }
    {
        // Multi-edition on a source without editions: no condition, column 0.
        TTestODV ds;
        ds.MultiEditionImport = true;
        ds.EditionIDs = {3};
        const QStringList sql = lines(ds, "X", "Y", 0);
        EXPECT_FALSE(sql.join(' ').contains("EDITION IN"));
        EXPECT_TRUE(sql[1].contains(", 0 as EDITION, "));
    }
}

TEST(ODVStatements, SupplementaryLayerModel)
{
    for (const TDialect &d : Dialects) {
        const auto src = Src(d.Type, d.Sub);
        TTestODV ds;
        // The supplementary model is chosen by members of the dataset, not by an argument of
        // GenerateSQL, so both have to be set before the call.
        ds.IsGerdaSupModel = true;
        ds.GerdaSupLayerParam = 12;
        QStringList sql;
        // The switches are false, true, true: no lower bound, an upper bound of 10, and line
        // numbers asked for. The last one has no effect in this mode.
        ds.GenerateSQL(src.get(), sql, Extent, "(all)", "(all)", "", 0, 0, 10, false, true, true);
        const QString text = sql.join('\n');
        // Compared with the plain model query, SUPPLLAYER is added before the layer columns, and
        // the closing value is NUMVALUE of the supplementary table instead of ODVLAYER.RHO.
        EXPECT_EQ(sql[1],
                  " MODEL.NAME, MODEL.IDENT, 0 as EDITION, ODVMODSE.DATATYPE, ODVMODSE.DATSUBTYPE, ODVPOS.MODEL, "
                  "ODVPOS."
                      + d.Pos
                      + ", ODVPOS.XUTM, ODVPOS.YUTM, ODVPOS.ELEVATION, ODVSUPPLLAYERPARAM.SUPPLLAYER, "
                        "ODVLAYER.LAYER, ODVLAYER.THICKNESS, ODVLAYER.DEPTOP, ODVLAYER.DEPBOTTOM, "
                        "ODVSUPPLLAYERPARAM.NUMVALUE")
            << d.Name;
        EXPECT_EQ(sql[3], "  MODEL, ODVMODSE, ODVPOS, ODVSUPPLLAYERPARAM, ODVLAYER");
        // On a QStringList, indexOf looks for a whole equal line and gives -1 if there is none.
        // The assertion after it stops the test before mid() is called with such an index.
        const int i = int(sql.indexOf("(ODVPOS.MODEL = ODVSUPPLLAYERPARAM.MODEL)"));
        ASSERT_GT(i, 0) << d.Name;
        // Four conditions and three ANDs make the seven lines. They tie the supplementary row to
        // its model, position and layer, and the 12 is GerdaSupLayerParam.
        EXPECT_EQ(sql.mid(i, 7), QStringList({"(ODVPOS.MODEL = ODVSUPPLLAYERPARAM.MODEL)", "    AND",
                                              "(ODVSUPPLLAYERPARAM.\"POSITION\" = ODVPOS.\"POSITION\")", "    AND",
                                              "(ODVSUPPLLAYERPARAM.LAYERPARAM = 12)", "    AND",
                                              "  (ODVSUPPLLAYERPARAM.SUPPLLAYER = ODVLAYER.LAYER)"}))
            << d.Name;
        // The bound is exclusive: with 10, positions of up to nine layers pass.
        EXPECT_TRUE(sql.contains("  (ODVPOS.NUMLAYERS < 10)"));
        EXPECT_FALSE(text.contains("LINENO")) << "never line numbers: " << d.Name;
    }
}

TEST(ODVStatements, GerdaExtentAndUserWhere)
{
    const auto src = Src(ST::stAccess, SST::sstAccessGerda);
    TTestODV ds;
    // This generator returns one string with line breaks instead of filling a list. "(all)" leaves
    // out the type and edition 0 leaves out the edition, so the subtype is the only selection that
    // remains.
    const QString ext = ds.GenerateSQL_MinMaxXY_Gerda(src.get(), "(all)", "TEM", "\"A > 1\"", 0);
    EXPECT_EQ(ext, QStringList({"SELECT", "  MIN(XUTM) AS MINX,", "  MAX(XUTM) AS MAXX,", "  MIN(YUTM) AS MINY,",
                                "  MAX(YUTM) AS MAXY", "FROM", "  ODVPOS, ODVMODSE, MODEL", "WHERE",
                                "  (ODVMODSE.MODEL = ODVPOS.MODEL)", "    AND", "  (MODEL.MODEL = ODVPOS.MODEL)",
                                "    AND", "  (ODVMODSE.DATSUBTYPE LIKE :DATSUBTYPE)"})
                       .join('\n'));
    QStringList sql;
    // The condition text arrives wrapped in double quotes, which are taken off before it goes into
    // the statement. It gets its own parentheses, so an OR inside it could not loosen the
    // conditions joined before it.
    ds.GenerateSQL(src.get(), sql, Extent, "(all)", "(all)", "\"ODVPOS.ELEVATION > 5\"", 0, 0, 10, false, false, false);
    EXPECT_EQ(sql.mid(sql.size() - 6), QStringList({"    AND", "  (", "   ODVPOS.ELEVATION > 5", "  )", "ORDER BY ",
                                                    " ODVPOS.MODEL, ODVPOS.[POSITION], ODVLAYER.LAYER, "
                                                    "ODVLAYER.THICKNESS, ODVLAYER.DEPTOP, ODVLAYER.DEPBOTTOM"}));
    // A second statement in the condition text is refused.
    EXPECT_THROW(ds.GenerateSQL(src.get(), sql, Extent, "(all)", "(all)", "\"1=1; DROP TABLE MODEL\"", 0, 0, 10, false,
                                false, false),
                 ESourceError);
}

// Names the columns of a made-up layer table. The names are short and distinct, so the expected
// lines show which role each column plays and where it is quoted.
TekKvDatasetODVLayerFieldInfo Map(bool AGroup)
{
    TekKvDatasetODVLayerFieldInfo m;
    m.FieldNamePrimaryKey = "FID";
    m.FieldNameLayerKey = "LAY";
    // Without a group the name stays empty, and LINE then appears neither in the column list nor
    // in the order.
    if (AGroup)
        m.FieldNameGroupKey = "LINE";
    m.FieldNameXPosition = "X";
    m.FieldNameYPosition = "Y";
    m.FieldNameElevation = "ELEV";
    m.FieldNameLayerTop = "TOP";
    m.FieldNameLayerBottom = "BOT";
    m.FieldNameLayerValue = "RHO";
    return m;
}

TEST(ODVStatements, LayerTableQuery)
{
    TekKvSubSourceInfo ref;
    ref.SourceName = "Layers";
    ref.TableName = "LAYERS";
    // The dataset's own source and the source of the layer table are given separately. Their types
    // differ only in the cloud case, stNbFirebird against stFirebird.
    struct Case
    {
        const char *Name;
        ST OwnType;
        SST OwnSub;
        ST LayerType;
        bool Group;
        // 3 adds FID mod 3 = 0, which of the keys 1 to 9 keeps 3, 6 and 9. 1 adds no condition at
        // all.
        int Every;
        QStringList Expected;
    };
    const QStringList band = Band("X", "Y");
    // The order is group, model key, layer, so the layers of one model come out together. In the
    // cloud case the group is also the third of the listed columns.
    const Case cases[] = {
        {"Access, all columns, every 3rd", ST::stAccess, SST::sstAccess, ST::stAccess, false, 3,
         QStringList{"SELECT TOP 50", " * ", " FROM ", "  LAYERS", "WHERE"} + band
             + QStringList{"    AND ", "FID mod 3 = 0", " ORDER BY ", "[FID]", " , [LAY]"}},
        {"cloud: the nine columns and the group", ST::stNbFirebird, SST::sstNbFirebird, ST::stFirebird, true, 1,
         QStringList{"SELECT FIRST 50", "FID,LAY,LINE,X,Y,ELEV,TOP,BOT,RHO", " FROM ", "  LAYERS", "WHERE"} + band
             + QStringList{" ORDER BY ", "\"LINE\" , ", "\"FID\"", " , \"LAY\""}},
        {"Oracle layers, row limit", ST::stOracle, SST::sstOracle, ST::stOracle, false, 1,
         QStringList{"SELECT ", " * ", " FROM ", "  LAYERS", "WHERE"} + band
             + QStringList{"    AND", "  ROWNUM <= 50 ", " ORDER BY ", "FID", " , LAY"}},
    };
    for (const Case &c : cases) {
        const auto own = Src(c.OwnType, c.OwnSub, "Own");
        const auto layers = Src(c.LayerType, SST::sstNone, "Layers");
        TTestODV ds;
        ds.SetLimit(50);
        ds.LoadEvery = c.Every;
        QStringList sql;
        ds.GenerateSQL_TabularModels(own.get(), layers.get(), sql, Extent, "", ref, Map(c.Group));
        EXPECT_EQ(sql, c.Expected) << c.Name << "\n" << sql.join('\n').toStdString();
    }
    // Without a layer column the top orders the layers.
    TekKvDatasetODVLayerFieldInfo m = Map(false);
    // With the key present the last line would be the LAY column, as in the cases above.
    m.FieldNameLayerKey.clear();
    const auto own = Src(ST::stFirebird, SST::sstFirebird);
    TTestODV ds;
    QStringList sql;
    ds.GenerateSQL_TabularModels(own.get(), own.get(), sql, Extent, "", ref, m);
    // This is the quoted column TOP from the map, not a row limit.
    EXPECT_EQ(sql.last(), " , \"TOP\"");

    // The extent query has no band, because it is the one that finds the bounds. Only the user's
    // condition is left in the WHERE clause.
    EXPECT_EQ(ds.GenerateSQL_MinMaxXY_Tabular(own.get(), ref, Map(false), "\"X > 0\""),
              QStringList({"SELECT", "  MIN(X) AS MINX,", "  MAX(X) AS MAXX,", "  MIN(Y) AS MINY,", "  MAX(Y) AS MAXY",
                           "FROM", "  LAYERS", "WHERE", "  (", "   X > 0", "  )"})
                  .join('\n'));
}

TEST(ODVStatements, GeoSoftQueries)
{
    auto src = std::make_unique<TekKvSourceGeoSoft>();
    src->SetSourceSubType(SST::sstGeoSoft_ODVLayers);
    TTestODV ds;
    // The Col members are indexes into HeaderSL, counted from 0: ColXPosition 1 stands for UTMX.
    TekKvDatasetODVDataColumnInfo d;
    d.ColModelKey = 0;
    d.ColXPosition = 1;
    d.ColYPosition = 2;
    d.HeaderSL = {"MODEL_INDEX", "UTMX", "UTMY"};
    QStringList sql;
    // A null extent asks for the preview, which is cut by the key (below 1000) instead of by
    // position.
    ds.GenerateSQL_GeoSoftData(sql, nullptr, "", d, src.get());
    EXPECT_EQ(sql, QStringList({"SELECT ", " * ", " FROM Table1", "WHERE", "MODEL_INDEX < 1000"}))
        << "the preview ends without ORDER BY";
    // sql still holds the five preview lines. The band can only start at index 4 if the generator
    // empties the list before it writes.
    ds.GenerateSQL_GeoSoftData(sql, &Extent, "", d, src.get());
    EXPECT_EQ(sql.mid(4, 7), Band("UTMX", "UTMY"));
    EXPECT_EQ(sql.mid(sql.size() - 2), QStringList({" ORDER BY ", "[MODEL_INDEX]"}));

    // Selects an open box of 5 to each side of the point. The coordinate is rounded to four
    // decimals and printed with ten: 512345.123456789 becomes 512345.1235, which gives the limits
    // 512340.1235000000 and 512350.1235000000.
    ds.GenerateSQL_GeoSoftDataAt(sql, 512345.123456789, 6100000.5, "UTMX", "UTMY", src.get());
    EXPECT_EQ(sql, QStringList({"SELECT", "  *", "FROM Table1", "WHERE ", "(UTMX < 512350.1235000000)", "AND ",
                                "(UTMX > 512340.1235000000)", "AND ", "(UTMY < 6100005.5000000000)", "AND ",
                                "(UTMY > 6099995.5000000000)"}));
    ds.GenerateSQL_GeoSoftModel(sql, 42, src.get());
    EXPECT_EQ(sql, QStringList({"SELECT", "  *", "FROM  Table1", "WHERE", "  (MODEL_INDEX = 42)"}));

    // Here a model is one row with its layers side by side in columns. NoLayers is 1, so each
    // array holds one index: 5 for T1 and 6 for R1.
    TekKvDatasetODVLayerColumnInfo k;
    k.HeaderSL = {"LINE", "FID", "UTMX", "UTMY", "ELEV", "T1", "R1"};
    k.ColGroupKey = 0;
    k.ColModelKey = 1;
    k.ColXPosition = 2;
    k.ColYPosition = 3;
    k.ColElevation = 4;
    k.NoLayers = 1;
    k.SetColLayerTopArray({5});
    k.SetColLayerValueArray({6});
    // The preview of this layout is limited with TOP 1000 and has neither a WHERE nor an ORDER BY,
    // unlike the key limit of the data preview above.
    ds.GenerateSQL_GeoSoftModels(src.get(), sql, nullptr, "", k, true);
    EXPECT_EQ(sql, QStringList({"SELECT ", "TOP 1000", " * ", " FROM ", "Table1"}));
    ds.GenerateSQL_GeoSoftModels(src.get(), sql, &Extent, "", k, false);
    EXPECT_EQ(sql.mid(0, 5), QStringList({"SELECT ", " * ", " FROM ", "Table1", "WHERE"}));
    EXPECT_EQ(sql.mid(5, 7), Band("UTMX", "UTMY"));
    // Group column 0 does not lead the order (only a column above 0 does).
    EXPECT_EQ(sql.mid(sql.size() - 2), QStringList({" ORDER BY ", "[FID]"}));
    // Moving LINE to the end gives FID, UTMX, UTMY, ELEV, T1, R1, LINE, hence group column 6 and
    // model column 0. The other indexes keep their old values and now point one name further on,
    // so only the order line can be compared below.
    k.HeaderSL.move(0, 6);
    k.ColGroupKey = 6;
    k.ColModelKey = 0;
    ds.GenerateSQL_GeoSoftModels(src.get(), sql, &Extent, "", k, false);
    // Group and model key share one line here, while the layer-table query puts them on separate
    // lines.
    EXPECT_EQ(sql.last(), "[LINE] , [FID]");
}

TEST(ODVStatements, EditionsAndTypes)
{
    const auto acc = Src(ST::stAccess, SST::sstAccessGerda);
    const auto fb = Src(ST::stFirebird, SST::sstFirebirdGerda);
    TTestODV ds;
    QStringList sql;
    // "(all)" adds nothing for the type, so only the subtype is compared, in upper case because
    // this is Firebird.
    ds.GenerateSQL_Editions(fb.get(), sql, Extent, "(all)", "TEM");
    EXPECT_EQ(sql, QStringList({"SELECT DISTINCT",
                                "  MOEDITION.EDITION, MOEDITION.MODSUBTYPE, MOEDITION.IDENT",
                                "FROM",
                                "  MODEL, MOEDITION, ODVPOS, ODVMODSE",
                                "WHERE",
                                "  (MODEL.MODEL = ODVPOS.MODEL)",
                                "    AND",
                                "  (MODEL.MODEL = ODVMODSE.MODEL)",
                                "    AND",
                                "  (MODEL.EDITION = MOEDITION.EDITION)",
                                "    AND",
                                "  (UPPER(DATSUBTYPE) LIKE :DATSUBTYPE)",
                                "    AND",
                                "  (ODVPOS.XUTM >= 100)",
                                "    AND",
                                "  (ODVPOS.XUTM <= 201)",
                                "    AND",
                                "  (ODVPOS.YUTM >= 300)",
                                "    AND",
                                "  (ODVPOS.YUTM <= 401)"}));
    ds.GenerateSQL_Extented_Editions(acc.get(), sql, Extent);
    // Access gets IDENT turned into text with CStr before MIN is taken; Firebird takes MIN of the
    // column directly.
    EXPECT_EQ(sql[2], " MIN(CStr(e.IDENT)) AS IDENT,");
    EXPECT_EQ(sql.last(), "  e.EDITION;");
    ds.GenerateSQL_Extented_Editions(fb.get(), sql, Extent);
    EXPECT_EQ(sql[2], " MIN(e.IDENT) AS IDENT,");
    // The full text is not compared, but a lost or added line changes this count.
    EXPECT_EQ(sql.size(), 23);

    ds.GenerateSQL_Types(fb.get(), sql);
    EXPECT_EQ(sql, QStringList({"SELECT DISTINCT", "  DATATYPE, DATSUBTYPE", "FROM", "  ODVMODSE"}));
    // The geophysics subtype above reads its fixed table ODVMODSE. A generic subtype reads the
    // table named here, so the name has to be set before the call.
    ds.SourceInfoLayers()->TableName = "MYTYPES";
    const auto generic = Src(ST::stMSSQL, SST::sstMSSQL);
    ds.GenerateSQL_Types(generic.get(), sql);
    EXPECT_EQ(sql.last(), "  MYTYPES");
    // A source without a branch leaves the lines.
    const auto geo = Src(ST::stGeoSoft, SST::sstGeoSoft_ODVLayers);
    // A marker line shows that the three calls neither clear the list nor add to it. With a source
    // they support, these generators replace its content.
    sql = QStringList{"kept"};
    ds.GenerateSQL_Types(geo.get(), sql);
    ds.GenerateSQL_Editions(geo.get(), sql, Extent, "(all)", "(all)");
    ds.GenerateSQL_Layers(geo.get(), sql, 1, 1);
    EXPECT_EQ(sql, QStringList({"kept"}));
}

TEST(ODVStatements, OnePositionPerDialect)
{
    for (const TDialect &d : Dialects) {
        const auto src = Src(d.Type, d.Sub);
        TTestODV ds;
        QStringList sql;
        // 17 is the model and 3 the position; only the position column is quoted differently
        // between the dialects.
        ds.GenerateSQL_Layers(src.get(), sql, 17, 3);
        EXPECT_EQ(sql, QStringList({"SELECT",
                                    "  ODVLAYER.LAYER, ODVLAYER.RHO, ODVLAYER.RHOSTDDEV, ODVLAYER.THICKNESS, "
                                    "ODVLAYER.THKSTDDEV, ODVLAYER.DEPBOTTOM, ODVLAYER.DBOTSTDDEV",
                                    "FROM", "  ODVLAYER", "WHERE", "  (ODVLAYER.MODEL = 17)", "    AND",
                                    "  (ODVLAYER." + d.Pos + " = 3)", "ORDER BY ODVLAYER.MODEL, ODVLAYER." + d.Pos}))
            << d.Name;
        ds.GenerateSQL_Data(src.get(), sql, 17, 0);
        // The first character of Pos tells the quoting style, so [POSITION] leads to [SEQUENCE]
        // and a plain POSITION to a plain SEQUENCE.
        const QString seq = d.Pos.startsWith('[') ? "[SEQUENCE]" : d.Pos.startsWith('"') ? "\"SEQUENCE\"" : "SEQUENCE";
        const QString seg = d.Pos.startsWith('[') ? "[SEGMENT]" : d.Pos.startsWith('"') ? "\"SEGMENT\"" : "SEGMENT";
        EXPECT_EQ(sql, QStringList({"SELECT",
                                    " MODEL, DATASET, MOPOSITION, DAPOSITION, \"SEQUENCE\", ABSCIVAL, \"SEGMENT\", "
                                    "ORDIRESVAL, ORDIMEAVAL, ORDISTDVAL, ORDIRESVAL2, ORDIMEAVAL2, ORDISTDVAL2",
                                    "FROM", "  ODVFWRES", "WHERE", "  (ODVFWRES.MODEL = 17)",
                                    "ORDER BY MOPOSITION, ODVFWRES." + seq + ", ODVFWRES." + seg}))
            << d.Name << ": position 0 means every position";
        // A position other than 0 adds its condition. MOPOSITION is not quoted, so the text is the
        // same for all four dialects.
        ds.GenerateSQL_Units(src.get(), sql, 17, 2);
        EXPECT_EQ(sql,
                  QStringList({"SELECT", " MODEL, DATASET, MOPOSITION, DAPOSITION, ABSCIPARAM, ORDIPARAM, ORDIPARAM2",
                               "FROM", "  ODVPDSEP", "WHERE", "  (ODVPDSEP.MODEL = 17)", "    AND",
                               "  (ODVPDSEP.MOPOSITION = 2)", "ORDER BY MOPOSITION"}))
            << d.Name;
    }
    const auto src = Src(ST::stAccess, SST::sstAccessGerda);
    TTestODV ds;
    // Unlike the other generators, this one appends: the line already in the list has to survive
    // in front of the statement.
    QStringList sql{"kept"};
    ds.GenerateSQL_GerdaSubLayers(src.get(), sql);
    EXPECT_EQ(sql, QStringList({"kept", "SELECT DISTINCT a.LAYERPARAM, b.LONGTEXT ",
                                "FROM ODVSUPPLLAYERPARAM a, ODVSUPPLLAYERPARAMTYLST b ",
                                "WHERE a.LAYERPARAM = b.LAYERPARAM"}));
}

TEST(ODVStatements, SourceModes)
{
    struct Case
    {
        SST Sub;
        TekKvSourceModeODV Mode;
    };
    // The mode follows the exact subtype, not its family: sstNbMSSQL is generic while
    // sstNbPostGreSQL is the portal, and sstAccessGerda has a mode while sstAccessJupiter has
    // none.
    const Case cases[] = {
        {SST::sstAccessGerda, TekKvSourceModeODV::smoGerda},     {SST::sstNbOracleGerda, TekKvSourceModeODV::smoGerda},
        {SST::sstCSVTXT, TekKvSourceModeODV::smoGeneric},        {SST::sstNbMSSQL, TekKvSourceModeODV::smoGeneric},
        {SST::sstNbPostGreSQL, TekKvSourceModeODV::smoNbPortal}, {SST::sstASCIIFile, TekKvSourceModeODV::smoGeoSoft},
        {SST::sstTmpDB_GDB, TekKvSourceModeODV::smoGeoSoft},     {SST::sstAccessJupiter, TekKvSourceModeODV::smoNone},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TekKvDatasetODV::SourceModeOf(c.Sub), c.Mode) << int(c.Sub);
}

} // namespace odvsqltest
