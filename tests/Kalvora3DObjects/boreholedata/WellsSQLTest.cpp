// The statements of the wells dataset as text, per schema and dialect: the
// layer, screen and water-level reads of the national schema for Access,
// Firebird, SQL Server and Oracle; the column-map reads of user tables; the
// portal's reads (bound file id, latest level per intake); the water-level
// theme (date range ending the day after, season, wells without screens);
// extents, first rows and rock-symbol lists. Also which source a table is
// read from in each mode.
#include "kvDatasetWells.h"

#include "kvDatasetInfo.h"
#include "kvSQLDialects.h"
#include "kvSource.h"
#include "kvConvertedFiles.h"
#include "kvSourceADO.h"
#include "kvSourceASCII.h"
#include "kvSourceGeoSoft.h"
#include "qmTypes.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ST = TekKvSourceType;
using SST = TekKvSourceSubType;

// Opens the row limit of the dataset to the tests. A limit of 0 leaves the limit out of the
// statement, as the SQL Server case shows; 20 gives "TOP 20" for Access.
class TTestWells : public TekKvDatasetWells
{
public:
    void SetLimit(int ALimit) { FSrcMaxLimit = ALimit; }
    int Limit() const { return FSrcMaxLimit; }
};

// Type, subtype and name are enough for most statements, so one file source class stands in for
// databases too and nothing is opened. The name matters where a statement uses it as the table, as
// for CSV.
std::unique_ptr<TekKvSource> Src(ST AType, SST ASub, const QString &AName = "Src")
{
    auto s = std::make_unique<TekKvSourceFile>();
    s->SetSourceType(AType);
    s->SetSourceSubType(ASub);
    s->SetSourceName(AName);
    return s;
}

// Each limit has a decimal part that shows the direction of rounding: the lower ones go down
// (100.7 to 100, 300.3 to 300), the upper ones go up (200.2 to 201, 400.9 to 401). Plain rounding
// would give 101 and 200 and cut wells off at the edge.
const TqmExtent Extent(100.7, 200.2, 300.3, 400.9);

// The seven lines by which a statement limits X and Y to Extent. The third argument is the indent,
// two blanks in a main WHERE and eight in the sub-select of the screen and level reads.
QStringList Band(const QString &X, const QString &Y, const QString &I = "  ")
{
    return {I + "(" + X + " >= 100)", I + "  AND", I + "(" + X + " <= 201)", I + "  AND",
            I + "(" + Y + " >= 300)", I + "  AND", I + "(" + Y + " <= 401)"};
}

// One layer statement to check: the source and row limit that go in, the user's condition, and the
// full list of lines that must come out.
struct TLayerCase
{
    const char *Name;
    ST Type;
    SST Sub;
    int Limit;
    QString Where;
    QStringList Expected;
};

// The part shared by Firebird, SQL Server and Oracle. ATop is the limit text after SELECT and may
// be empty, which leaves "SELECT " with its blank. The other two are the dialect's spelling of the
// TOP and BOTTOM columns, while the result names stay the same for all three. The left join keeps
// wells without lithology, and COALESCE turns their nulls into sample 1, depths 0 and symbol XXX.
QStringList JupiterOtherHead(const QString &ATop, const QString &AQTop, const QString &AQBottom)
{
    return {"SELECT " + ATop,
            "  BOREHOLE.BOREHOLENO, BOREHOLE.ELEVATION, BOREHOLE.XUTM, BOREHOLE.YUTM,BOREHOLE.PURPOSE, "
            "BOREHOLE.DRILENDATE, ",
            "  COALESCE(LITHSAMP.SAMPLENO, 1) as SAMPLENO, ",
            "  COALESCE(LITHSAMP." + AQTop + ", 0) as \"TOP\", ",
            "  COALESCE(LITHSAMP." + AQBottom + ", 0) as \"BOTTOM\", ",
            "  COALESCE(LITHSAMP.ROCKSYMBOL, 'XXX') as ROCKSYMBOL ",
            "FROM",
            "  BOREHOLE",
            "LEFT JOIN LITHSAMP ",
            "  ON BOREHOLE.BOREHOLENO = LITHSAMP.BOREHOLENO ",
            "WHERE"};
}

TEST(WellsStatements, JupiterLayersPerDialect)
{
    const QStringList band = Band("BOREHOLE.XUTM", "BOREHOLE.YUTM");
    // Access has a head of its own because it has no COALESCE: IIF with ISNULL does the same work,
    // and TOP as a result name goes in brackets. The texts are compared exactly, so trailing
    // blanks count.
    const QStringList accessHead = {
        "SELECT TOP 20",
        "  BOREHOLE.BOREHOLENO, BOREHOLE.ELEVATION, BOREHOLE.XUTM, BOREHOLE.YUTM, BOREHOLE.PURPOSE, "
        "BOREHOLE.DRILENDATE, ",
        "  IIF(ISNULL(LITHSAMP.SAMPLENO), 1, LITHSAMP.SAMPLENO) as SAMPLENO, ",
        "  IIF(ISNULL(LITHSAMP.TOP), 0, LITHSAMP.TOP) as [TOP], ",
        "  IIF(ISNULL(LITHSAMP.BOTTOM), 0, LITHSAMP.BOTTOM) as BOTTOM, ",
        "  IIF(ISNULL(LITHSAMP.ROCKSYMBOL), \"XXX\", LITHSAMP.ROCKSYMBOL) as ROCKSYMBOL ",
        "FROM",
        "  BOREHOLE",
        "LEFT JOIN LITHSAMP",
        "  ON BOREHOLE.BOREHOLENO = LITHSAMP.BOREHOLENO ",
        "WHERE"};
    // The outer quotes of the stored condition are gone, and the condition sits in its own
    // parentheses so that an OR inside it could not loosen the extent.
    const QStringList where = {"    AND", "  (", "   ELEVATION > 5", "  )"};
    // The row limit takes a different place in each dialect: TOP 20 or FIRST 50 after SELECT, but
    // a ROWNUM condition inside WHERE for Oracle. Firebird and Oracle also need NULLS FIRST to
    // sort empty values as the other two do by themselves.
    const TLayerCase cases[] = {
        {"Access", ST::stAccess, SST::sstAccessJupiter, 20, "",
         accessHead + band + QStringList({"ORDER BY BOREHOLE.BOREHOLENO, LITHSAMP.SAMPLENO, [TOP]"})},
        {"Firebird with condition", ST::stFirebird, SST::sstFirebirdJupiter, 50, "\"ELEVATION > 5\"",
         JupiterOtherHead("FIRST 50", "\"TOP\"", "\"BOTTOM\"") + band + where
             + QStringList({"ORDER BY BOREHOLE.BOREHOLENO NULLS FIRST, LITHSAMP.SAMPLENO NULLS FIRST, \"TOP\" "
                            "NULLS FIRST"})},
        {"SQL Server", ST::stMSSQL, SST::sstMSSQLJupiter, 0, "",
         JupiterOtherHead("", "[TOP]", "[BOTTOM]") + band
             + QStringList({"ORDER BY BOREHOLE.BOREHOLENO, LITHSAMP.SAMPLENO, [TOP]"})},
        {"Oracle row limit", ST::stOracle, SST::sstOracleJupiter, 10, "",
         JupiterOtherHead("", "TOP", "BOTTOM") + band
             + QStringList(
                 {"    AND", "  ROWNUM <= 10 ",
                  "ORDER BY BOREHOLE.BOREHOLENO NULLS FIRST, LITHSAMP.SAMPLENO NULLS FIRST, TOP NULLS FIRST"})},
    };
    for (const TLayerCase &c : cases) {
        TTestWells ds;
        ds.SetLimit(c.Limit);
        const auto src = Src(c.Type, c.Sub);
        // The old line must be gone afterwards, which shows that the generator replaces the list
        // and does not append to it.
        QStringList sql{"old"};
        ds.GenerateSQL(src.get(), sql, Extent, c.Where, ds.SourceInfoLayers(), ds.FieldInfoLayers());
        EXPECT_EQ(sql, c.Expected) << c.Name << "\n" << sql.join('\n').toStdString();
        // The column map was empty before the call; generating the statement fills it with the
        // names of the national schema, which readers of the result then use.
        EXPECT_EQ(ds.FieldInfoLayers()->FieldNameWellKey, "BOREHOLENO") << c.Name << ": preset set";
    }
}

TEST(WellsStatements, JupiterScreensAndWaterLevels)
{
    // Screens and water levels carry no coordinates in this schema, so the extent is applied
    // through the boreholes: a row stays when its well number is among those of the wells inside
    // the band.
    const QStringList sub = QStringList{"  BOREHOLENO IN ", "   (SELECT BOREHOLE.BOREHOLENO ", "      FROM ",
                                        "        BOREHOLE ", "      WHERE"}
                            + Band("BOREHOLE.XUTM", "BOREHOLE.YUTM", "        ") + QStringList({"   ) "});
    {
        TTestWells ds;
        const auto fb = Src(ST::stFirebird, SST::sstFirebirdJupiter);
        QStringList sql;
        ds.GenerateSQL_Filters(fb.get(), sql, Extent);
        EXPECT_EQ(sql, QStringList({"SELECT ",
                                    "  SCREEN.BOREHOLENO, SCREEN.SCREENNO, SCREEN.INTAKENO, SCREEN.\"TOP\", "
                                    "SCREEN.\"BOTTOM\"",
                                    "FROM", "  SCREEN", "WHERE"})
                           + sub
                           + QStringList({"ORDER BY SCREEN.BOREHOLENO NULLS FIRST, SCREEN.SCREENNO NULLS FIRST"}));
        // As for the layers, the screen map is filled in by generating the statement.
        EXPECT_EQ(ds.FieldInfoFilters()->FieldNameFilterIntakeNumber, "INTAKENO");
    }
    {
        TTestWells ds;
        ds.SetLimit(5);
        const auto ora = Src(ST::stOracle, SST::sstOracleJupiter);
        QStringList sql;
        ds.GenerateSQL_Filters(ora.get(), sql, Extent);
        // Looks at the last three lines alone: the limit must follow the sub-select as one more
        // condition and come before ORDER BY.
        EXPECT_EQ(sql.mid(sql.size() - 3), QStringList({"    AND", "  ROWNUM <= 5 ",
                                                        "ORDER BY SCREEN.BOREHOLENO NULLS FIRST, "
                                                        "SCREEN.SCREENNO NULLS FIRST"}));
    }
    {
        TTestWells ds;
        const auto acc = Src(ST::stAccess, SST::sstAccessJupiter);
        QStringList sql;
        ds.GenerateSQL_WaterLevels(acc.get(), sql, Extent);
        // Rows without a level are left out, and the order by well and then time puts the latest
        // level of a well last.
        EXPECT_EQ(sql, QStringList({"SELECT ",
                                    "  WATLEVEL.BOREHOLENO, WATLEVEL.INTAKENO, WATLEVEL.TIMEOFMEAS, WATLEVEL.WATLEVMSL",
                                    "FROM", "  WATLEVEL", "WHERE"})
                           + sub
                           + QStringList({"AND ", " NOT ISNULL(WATLEVEL.WATLEVMSL) ",
                                          "ORDER BY WATLEVEL.BOREHOLENO, WATLEVEL.TIMEOFMEAS"}));
        EXPECT_EQ(ds.FieldInfoWaterLevels()->FieldNameWaterLevel, "WATLEVMSL");
    }
}

TEST(WellsStatements, ColumnMapTables)
{
    TTestWells ds;
    auto &L = *ds.FieldInfoLayers();
    L.FieldNameWellKey = "K";
    L.FieldNameLayerIndex = "N";
    L.FieldNameLayerTop = "T";
    L.FieldNameXPosition = "XX";
    L.FieldNameYPosition = "YY";
    ds.SourceInfoLayers()->TableName = "LAYERS";
    const auto acc = Src(ST::stAccess, SST::sstAccess);
    QStringList sql;
    ds.GenerateSQL(acc.get(), sql, Extent, "", ds.SourceInfoLayers(), &L);
    // A table of the user's own is read with all its columns. Each mapped sort column adds a line
    // of its own, so an unmapped one simply drops out.
    EXPECT_EQ(sql, QStringList({"SELECT ", "  *", "FROM", "  LAYERS", "WHERE"}) + Band("XX", "YY")
                       + QStringList({"ORDER BY K", ", N", ", T"}));

    // Without an index column the sort goes from the key straight to the layer top, as the CSV
    // statement below shows.
    L.FieldNameLayerIndex.clear();
    L.FieldNameRockSymbol = "R";
    const auto csv = Src(ST::stCSV, SST::sstCSVCSV, "Wells");
    // For CSV the columns are listed by name, the table is the source's name "Wells" and not the
    // table name LAYERS, and the statement ends with a semicolon.
    ds.GenerateSQL(csv.get(), sql, Extent, "", ds.SourceInfoLayers(), &L);
    EXPECT_EQ(sql, QStringList({"SELECT ", "  K", ", XX, YY, T", ", R", " FROM ", "Wells", "WHERE"}) + Band("XX", "YY")
                       + QStringList({"ORDER BY K", ",T;"}));

    // Screens: no X/Y names, no WHERE at all.
    auto &F = *ds.FieldInfoFilters();
    F.FieldNameWellKey = "K";
    F.FieldNameFilterIndex = "S";
    F.FieldNameFilterTop = "FT";
    F.FieldNameFilterBottom = "FB";
    // X alone is not enough for an extent: until Y is mapped too, the statement has neither a
    // WHERE nor the coordinate columns.
    F.FieldNameXPosition = "X";
    ds.SourceInfoFilters()->TableName = "SCREENS";
    const auto fb = Src(ST::stFirebird, SST::sstFirebird);
    ds.GenerateSQL_Filters(fb.get(), sql, Extent);
    EXPECT_EQ(sql,
              QStringList({"SELECT ", "  K, S, FT, FB", "FROM", "  SCREENS", "ORDER BY K NULLS FIRST, S NULLS FIRST"}));
    F.FieldNameYPosition = "Y";
    ds.GenerateSQL_Filters(fb.get(), sql, Extent);
    // With both names mapped, the coordinates join the SELECT list and the band becomes the WHERE.
    EXPECT_EQ(sql, QStringList({"SELECT ", "  K, S, FT, FB", ",X, Y", "FROM", "  SCREENS", "WHERE"}) + Band("X", "Y")
                       + QStringList({"ORDER BY K NULLS FIRST, S NULLS FIRST"}));

    // A source outside the groups: no statement, the list as it was.
    const auto pfs = Src(ST::stPFS, SST::sstPFSWEL);
    // Here the old line must survive, the opposite of a supported source, whose generator replaces
    // the list.
    QStringList untouched{"keep"};
    ds.GenerateSQL_Filters(pfs.get(), untouched, Extent);
    ds.GenerateSQL_Inclinations(pfs.get(), untouched, Extent);
    EXPECT_EQ(untouched, QStringList{"keep"});
}

// The wells object keeps the last level of each well: a table of one's own
// choice with a time column is read by well and time (its latest level
// last), as the national schema's read is; without one by well only.
TEST(WellsStatements, WaterLevelsOfATableAreReadByWellAndTime)
{
    struct TCase
    {
        const char *Name;
        ST Type;
        SST Sub;
        const char *Time;
        QString Order;
    } const cases[] = {
        {"Firebird with time", ST::stFirebird, SST::sstFirebird, "T", "ORDER BY K NULLS FIRST, T NULLS FIRST"},
        {"Firebird without time", ST::stFirebird, SST::sstFirebird, "", "ORDER BY K NULLS FIRST"},
        {"Access with time", ST::stAccess, SST::sstAccess, "T", "ORDER BY K, T"},
    };
    for (const TCase &c : cases) {
        TTestWells ds;
        auto &W = *ds.FieldInfoWaterLevels();
        W.FieldNameWellKey = "K";
        W.FieldNameWaterLevel = "L";
        // An empty name means that the time column is not mapped, and the sort then stops at the
        // well key.
        W.FieldNameTimeOfMeasurement = QString::fromLatin1(c.Time);
        ds.SourceInfoWaterLevels()->TableName = "LEVELS";
        const auto src = Src(c.Type, c.Sub);
        QStringList sql;
        ds.GenerateSQL_WaterLevels(src.get(), sql, Extent);
        // No X or Y name is mapped for the levels, so all rows of the table are read and no WHERE
        // appears.
        EXPECT_EQ(sql, QStringList({"SELECT ", "  *", "FROM", "  LEVELS", c.Order})) << c.Name;
    }
}

TEST(WellsStatements, PortalReadsBindTheFileAndTakeTheLatestLevel)
{
    TTestWells ds;
    ds.NbSettings().SetIDList({"file-7"});
    const auto pg = Src(ST::stNbPostGreSQL, SST::sstNbPostGreSQL);
    const QStringList idAndJoin = {"    AND", "  (", "   boreholes.boreholefileid = :portalid", "  )"};
    QStringList sql;
    // Makes the layer read use boreholestratographies. The rock-symbol statement further down
    // reads boreholelayers although the flag is still set.
    ds.IsStratigraphy = true;
    // The condition given here does not turn up in the expected text: the portal read filters by
    // extent, file and table join alone.
    ds.GenerateSQL(pg.get(), sql, Extent, "\"ignored = 1\"", ds.SourceInfoLayers(), ds.FieldInfoLayers());
    EXPECT_EQ(sql,
              QStringList({"SELECT ", "  boreholes.boreholename", ", boreholes.id", ", boreholes.x", ", boreholes.y",
                           ", boreholes.elevation", ", boreholes.inclinationangle", ", boreholes.inclinationdirection",
                           ", boreholestratographies.layertop", ", boreholestratographies.layerbottom",
                           ", boreholestratographies.symbol", ", boreholestratographies.comment", " FROM ",
                           "boreholes , boreholestratographies", "WHERE"})
                  + Band("boreholes.x", "boreholes.y") + idAndJoin
                  + QStringList({"    AND", "  (", "   boreholes.id = boreholestratographies.BOREHOLEID", "  )",
                                 "ORDER BY boreholes.id", ",boreholestratographies.layertop;"}));
    EXPECT_FALSE(sql.join(' ').contains("file-7")) << "the id is bound, not written";
    // The layer statement also selects the angle and direction from the boreholes table, so it
    // fills in the inclination map along the way.
    EXPECT_EQ(ds.FieldInfoInclinations()->FieldNameAngle, "inclinationangle");

    ds.GenerateSQL_WaterLevels(pg.get(), sql, Extent);
    const QString text = sql.join(' ');
    // The test sets no limit; the portal reads leave it at 100000, whereas a fresh dataset wrote
    // no limit into the Firebird screen statement above.
    EXPECT_EQ(ds.Limit(), 100000);
    EXPECT_FALSE(text.contains("GROUP BY")) << text.toStdString();
    // For each row the sub-select finds the newest time of the same well and intake, and the row
    // stays when its own time equals it. An intake measured in March and in May thus gives its May
    // row. Comparing the intake as well as the well keeps one level per intake instead of one per
    // well.
    EXPECT_TRUE(text.contains("W1.timeofmeasurement = (SELECT MAX(W2.timeofmeasurement) FROM boreholewaterlevels W2 "
                              "WHERE W2.BOREHOLEID = W1.BOREHOLEID AND W2.intakenumber = W1.intakenumber)"))
        << text.toStdString();
    EXPECT_FALSE(ds.FieldInfoWaterLevels()->IsElevation);

    ds.GenerateSQL_LithologySource(sql, pg.get());
    EXPECT_EQ(sql, QStringList({"SELECT DISTINCT symbol FROM boreholelayers, boreholes", " WHERE ", "  (",
                                "   boreholes.boreholefileid = :portalid", "  )", "    AND", "  (",
                                "   boreholes.id=boreholelayers.BOREHOLEID", "  )"}));
    // The portal keeps the extent on the row of the file, so it is read from there and not worked
    // out with MIN and MAX over the boreholes.
    EXPECT_EQ(ds.GenerateSQL_MinMaxXY(pg.get(), nullptr, ""),
              "SELECT minx AS MINX, maxx AS MAXX, miny AS MINY, maxy AS MAXY FROM boreholefiles WHERE id = 'file-7'");
}

TEST(WellsStatements, WaterLevelThemeConditions)
{
    TTestWells ds;
    // The Access class (its date literals); no file is opened for text.
    auto acc = std::make_unique<TekKvSourceAccess>();
    // The subtype picks the national schema, so table and column names need not be mapped in this
    // part of the test.
    acc->SetSourceSubType(SST::sstAccessJupiter);
    const QDateTime from(QDate(2001, 1, 1), QTime(0, 0));
    const QDateTime to(QDate(2001, 12, 31), QTime(0, 0));
    QStringList sql;
    ds.GenerateSQL_FilterWaterLevels(acc.get(), sql, Extent, "", TWLThemeType::ttNotScreenWL, from, to, false, 0, 0, 0,
                                     0, false);
    EXPECT_TRUE(sql.contains(" W.BOREHOLENO NOT In (SELECT DISTINCT Sc.BoreholeNo FROM SCREEN Sc)"));
    // The same helper builds the expected range, so the first check is that its text stands as one
    // whole line in the statement. The helper's own result is then checked: an end of 31 December
    // 2001 must reach 1 January 2002.
    const QString range = SQLDateRangeCondition(acc.get(), "W.TIMEOFMEAS", from, to);
    ASSERT_TRUE(sql.contains(range)) << sql.join('\n').toStdString();
    EXPECT_TRUE(range.contains("2002-01-01")) << "the whole end day is inside: " << range.toStdString();
    EXPECT_EQ(sql.last(), "ORDER BY BOREHOLE.BOREHOLENO, W.TIMEOFMEAS");

    // No dates: no range; season over the year end; screens with the situation column.
    ds.GenerateSQL_FilterWaterLevels(acc.get(), sql, Extent, "", TWLThemeType::ttScreenWL, QDateTime(), QDateTime(),
                                     true, 1, 28, 11, 2, true);
    // The list is reused, so these checks also show that the range of the statement before has
    // gone.
    const QString text = sql.join('\n');
    EXPECT_FALSE(text.contains("BETWEEN")) << text.toStdString();
    EXPECT_FALSE(text.contains(">= #")) << text.toStdString();
    // The season numbers are first day, last day, first month and last month: 1 November to 28
    // February.
    EXPECT_TRUE(sql.contains(SQLSeasonCondition(acc.get(), "W.TIMEOFMEAS", 1, 28, 11, 2)));
    // The last argument of the call asks for this column; the calls with false there leave it out
    // of the lines they compare.
    EXPECT_TRUE(sql.contains(", W.SITUATION"));
    EXPECT_EQ(sql.last(), "ORDER BY S.BOREHOLENO, S.SCREENNO, S.INTAKENO, W.TIMEOFMEAS");

    // A source type without a date literal cannot filter by date: refused, not "all dates".
    const auto nbAccess = Src(ST::stNbAccess, SST::sstNbAccessJupiter);
    // Throwing matters here because a statement without the range would return levels of all dates
    // and look like a valid answer.
    EXPECT_THROW(ds.GenerateSQL_FilterWaterLevels(nbAccess.get(), sql, Extent, "", TWLThemeType::ttWL, from, to, false,
                                                  0, 0, 0, 0, false),
                 ESourceError);

    // Generic tables: three tables joined by the maps.
    TTestWells g;
    // Outside the national schema nothing is filled in, so each name the join needs is given by
    // hand. The short made-up names make it plain in the result which map a column came from.
    g.FieldInfoLayers()->FieldNameWellKey = "BK";
    g.FieldInfoLayers()->FieldNameXPosition = "BX";
    g.FieldInfoLayers()->FieldNameYPosition = "BY";
    g.FieldInfoLayers()->FieldNameElevation = "BE";
    g.FieldInfoWaterLevels()->FieldNameWellKey = "WK";
    g.FieldInfoWaterLevels()->FieldNameWaterLevel = "WL";
    g.FieldInfoWaterLevels()->FieldNameTimeOfMeasurement = "WT";
    g.FieldInfoFilters()->FieldNameWellKey = "SK";
    g.SourceInfoLayers()->TableName = "B_T";
    g.SourceInfoWaterLevels()->TableName = "W_T";
    g.SourceInfoFilters()->TableName = "S_T";
    const auto fb = Src(ST::stFirebird, SST::sstFirebird);
    g.GenerateSQL_FilterWaterLevels(fb.get(), sql, Extent, "", TWLThemeType::ttNotScreenWL, QDateTime(), QDateTime(),
                                    false, 0, 0, 0, 0, false);
    // The user's columns are renamed to those of the national schema (BX becomes XUTM, WL becomes
    // WATLEVMSL), so the result has the same column names in both cases. Just the start is
    // compared; the conditions after it are checked one by one.
    EXPECT_EQ(sql.mid(0, 8), QStringList({"SELECT ",
                                          "Distinct(B.BK) as BOREHOLENO, B.BX as XUTM, B.BY as YUTM, B.BE as "
                                          "ELEVATION",
                                          "  ,W.WL as WATLEVMSL, W.WT as TIMEOFMEAS", "FROM", "B_T B, W_T W ", "WHERE",
                                          "  B.BK = W.WK", "      AND "}));
    EXPECT_TRUE(sql.contains(" W.WK NOT In (SELECT DISTINCT Sc.SK FROM S_T Sc)"));
    EXPECT_EQ(sql.last(), "ORDER BY B.BK NULLS FIRST,  W.WT NULLS FIRST");
    // The same join on SQL Server (its date form; empty values sort first there).
    const auto ms = Src(ST::stMSSQL, SST::sstMSSQL);
    // The maps of g stay as they were; the source, the theme and the dates change. With the plain
    // level theme the screen table is not part of the lines compared.
    g.GenerateSQL_FilterWaterLevels(ms.get(), sql, Extent, "", TWLThemeType::ttWL, from, to, false, 0, 0, 0, 0, false);
    EXPECT_EQ(sql.mid(0, 7), QStringList({"SELECT ",
                                          "Distinct(B.BK) as BOREHOLENO, B.BX as XUTM, B.BY as YUTM, B.BE as "
                                          "ELEVATION",
                                          "  ,W.WL as WATLEVMSL, W.WT as TIMEOFMEAS", "FROM", "B_T B, W_T W ", "WHERE",
                                          "  B.BK = W.WK"}));
    EXPECT_TRUE(sql.contains(SQLDateRangeCondition(ms.get(), "W.WT", from, to))) << sql.join('\n').toStdString();
    EXPECT_EQ(sql.last(), "ORDER BY B.BK,  W.WT");
}

TEST(WellsStatements, ExtentFirstRowAndRockSymbols)
{
    TTestWells ds;
    const auto fb = Src(ST::stFirebird, SST::sstFirebirdJupiter);
    // The condition is passed but does not appear: for the national schema the extent covers all
    // boreholes of the table.
    EXPECT_EQ(ds.GenerateSQL_MinMaxXY(fb.get(), nullptr, "\"A = 1\""),
              "SELECT\n  MIN(XUTM) AS MINX,\n  MAX(XUTM) AS MAXX,\n  MIN(YUTM) AS MINY,\n  MAX(YUTM) AS MAXY\nFROM\n  "
              "BOREHOLE");
    // A generic map without names gives no extent statement.
    const auto acc = Src(ST::stAccess, SST::sstAccess);
    EXPECT_TRUE(ds.GenerateSQL_MinMaxXY(acc.get(), nullptr, "").isEmpty());
    ds.FieldInfoLayers()->FieldNameXPosition = "X";
    ds.FieldInfoLayers()->FieldNameYPosition = "Y";
    ds.SourceInfoLayers()->TableName = "My Layers";
    // A table of the user's own does apply the condition, without its outer quotes, so the extent
    // is that of the wells it lets through.
    EXPECT_EQ(ds.GenerateSQL_MinMaxXY(acc.get(), nullptr, "\"A = 1\""),
              "SELECT\n  MIN(X) AS MINX,\n  MAX(X) AS MAXX,\n  MIN(Y) AS MINY,\n  MAX(Y) AS MAXY\nFROM\n  My "
              "Layers\nWHERE\n  (\n   A = 1\n  )");

    // Four ways to ask for a single row: TOP 1 for Access and SQL Server, First 1 for Firebird,
    // and a ROWNUM condition on a second line for Oracle.
    struct TFirst
    {
        ST Type;
        QStringList Expected;
    } firsts[] = {{ST::stAccess, {"SELECT TOP 1 * FROM [My Layers]"}},
                  {ST::stFirebird, {"SELECT First 1 * FROM My Layers"}},
                  {ST::stMSSQL, {"SELECT TOP 1 * FROM My Layers"}},
                  {ST::stOracle, {"SELECT * FROM My Layers", "WHERE ROWNUM = 1"}}};
    for (const TFirst &f : firsts) {
        // The subtype is left at sstNone, so the type alone decides the form.
        const auto s = Src(f.Type, SST::sstNone);
        QStringList sql;
        ds.GenerateSQL_FirstRow(sql, s.get());
        EXPECT_EQ(sql, f.Expected) << int(f.Type);
    }

    ds.FieldInfoLayers()->FieldNameRockSymbol = "ROCK";
    QStringList sql;
    ds.GenerateSQL_LithologySource(sql, acc.get());
    // Access puts the column and the table in brackets, which the blank in the table name calls
    // for.
    EXPECT_EQ(sql, QStringList{"SELECT DISTINCT [ROCK] FROM [My Layers]"});
    // A fresh dataset without any map: the national schema brings its own column and table, so no
    // name has to be set.
    TTestWells j;
    j.GenerateSQL_LithologySource(sql, fb.get());
    EXPECT_EQ(sql, QStringList{"SELECT DISTINCT \"ROCKSYMBOL\" FROM LITHSAMP"});
}

// True when APart stands in AAll as consecutive lines.
bool HasLines(const QStringList &AAll, const QStringList &APart)
{
    // Slides a window over the list: {b, c} is found in {a, b, c} at i = 1. A part longer than the
    // list never enters the loop and gives false; an empty part is found at once.
    for (qsizetype i = 0; i + APart.size() <= AAll.size(); ++i)
        if (AAll.mid(i, APart.size()) == APart)
            return true;
    return false;
}

// A text file converted as the program converts it: AColumns columns (the
// last one the rock symbol), so that more than 250 split into part tables.
std::unique_ptr<TekKvSourceASCII> TextFileSource(const QString &AFolder, int AColumns)
{
    QByteArray text = "WELL X Y TOP";
    // Four named columns, the fillers and ROCK add up to AColumns. With 6 there is one filler, P4;
    // with 260 the fillers run from P4 to P258, 255 of them.
    for (int k = 4; k < AColumns - 1; ++k)
        text += " P" + QByteArray::number(k);
    text += " ROCK\n";
    // Three wells B0 to B2, all at 150, 350 and so inside Extent, with 0, 1 and 2 as their tops.
    for (int r = 0; r < 3; ++r) {
        text += "B" + QByteArray::number(r) + " 150 350 " + QByteArray::number(r);
        for (int k = 4; k < AColumns - 1; ++k)
            text += " 0";
        text += " S\n";
    }
    // The column count is part of the name, so the two text files of one test, wells6.txt and
    // wells260.txt, do not overwrite each other in the shared folder.
    const QString file = AFolder + QStringLiteral("/wells%1.txt").arg(AColumns);
    kvtest::writeFile(file, text);
    auto s = std::make_unique<TekKvSourceASCII>();
    s->SetSourceName("Text");
    s->SetSource(file);
    s->SourceASCIISettings().DataDelimiter = "";
    s->SourceASCIISettings().HeaderLineNumber = 1;
    return s;
}

// The layer, screen, water-level, inclination, extent, first-row and
// rock-symbol statements of the sources that present a table of their own
// (a text file in one or in two part tables, a GeoSoft well-layer file) read
// that table, and a text file's part tables are joined row by row after
// every other condition.
TEST(WellsStatements, FileSourcesReadTheirOwnTableJoinedPartByPart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString conv = dir.filePath("conv");
    ASSERT_TRUE(QDir().mkpath(conv));
    // Sends converted files to the test's own temporary folder. The function is global, so it is
    // taken out again at the end of the test; the path is captured by value.
    kv::sources::SetConversionDirFn([conv] { return conv; });
    kvtest::TAnswers answers;
    // Both part tables number their rows in Sort_Order_, and equal numbers are two halves of the
    // same row. Without this condition each row of one part would pair with every row of the
    // other: 9 rows instead of 3.
    const QStringList join = {"  (", "   Table1.Sort_Order_ = Table2.Sort_Order_", "  )"};
    struct TCase
    {
        const char *Name;
        std::unique_ptr<TekKvSource> Source;
        QString Table;
        bool Joined;
    } cases[] = {{"text file, one table", TextFileSource(dir.path(), 6), "Table1", false},
                 {"text file, two part tables", TextFileSource(dir.path(), 260), "Table1,Table2", true},
                 {"GeoSoft well layers", std::make_unique<TekKvSourceGeoSoft>(), "Table1", false}};
    cases[2].Source->SetSourceSubType(SST::sstGeoSoft_WellLayers);
    for (TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TekKvSource *src = c.Source.get();
        // The text sources are opened first, and their table name is checked before any statement
        // is built from it. The GeoSoft source is used unopened.
        if (auto *ascii = dynamic_cast<TekKvSourceASCII *>(src)) {
            ascii->SetOpen(true);
            ASSERT_TRUE(ascii->GetOpen()) << answers.Texts.join('\n').toStdString();
            ASSERT_EQ(ascii->TableName(), c.Table);
        }
        TTestWells ds;
        auto *L = ds.FieldInfoLayers();
        L->FieldNameWellKey = "WELL";
        L->FieldNameXPosition = "X";
        L->FieldNameYPosition = "Y";
        L->FieldNameLayerTop = "TOP";
        L->FieldNameRockSymbol = "ROCK";
        QStringList sql;
        // The condition uses a column of the file and must come before the join. Comparing with
        // c.Joined checks both ways: the join has to be there for two part tables and must be
        // absent for one.
        ds.GenerateSQL(src, sql, Extent, "\"WELL <> 'B1'\"", ds.SourceInfoLayers(), L);
        EXPECT_TRUE(HasLines(sql, {" FROM ", c.Table, "WHERE"})) << sql.join('\n').toStdString();
        // The user's condition, then the join of the parts.
        EXPECT_EQ(HasLines(sql, QStringList{"   WELL <> 'B1'", "  )", "    AND"} + join), c.Joined)
            << sql.join('\n').toStdString();

        const QString extent = ds.GenerateSQL_MinMaxXY(src, nullptr, "\"WELL <> 'B1'\"");
        // The common end of the extent statement; the join is appended after it for the file in
        // two parts.
        const QString filtered = "FROM\n  " + c.Table + "\nWHERE\n  (\n   WELL <> 'B1'\n  )";
        EXPECT_EQ(extent, "SELECT\n  MIN(X) AS MINX,\n  MAX(X) AS MAXX,\n  MIN(Y) AS MINY,\n  MAX(Y) AS MAXY\n"
                              + filtered + (c.Joined ? "\n    AND\n" + join.join('\n') : QString()));
        // Without a condition of the user's the join opens the WHERE.
        EXPECT_EQ(ds.GenerateSQL_MinMaxXY(src, nullptr, "")
                      .endsWith("FROM\n  " + c.Table + (c.Joined ? "\nWHERE\n" + join.join('\n') : QString())),
                  true)
            << ds.GenerateSQL_MinMaxXY(src, nullptr, "").toStdString();

        ds.GenerateSQL_FirstRow(sql, src);
        EXPECT_EQ(sql, QStringList{"SELECT TOP 1 * FROM " + c.Table});

        ds.GenerateSQL_LithologySource(sql, src);
        ASSERT_FALSE(sql.isEmpty());
        EXPECT_TRUE(sql.first().endsWith(" FROM " + c.Table)) << sql.join('\n').toStdString();
        // Everything after the first line is compared, so a single table must give a statement of
        // one line and nothing more.
        EXPECT_EQ(sql.mid(1), c.Joined ? QStringList{" WHERE "} + join : QStringList{}) << sql.join('\n').toStdString();

        // The GeoSoft case ends here; as it was never opened, it also skips the closing at the end
        // of the loop.
        if (src->SourceSubType() != SST::sstASCIIFile)
            continue;
        // Screens, water levels and inclinations of a text file: the part
        // join after the band, or as the only condition.
        auto *F = ds.FieldInfoFilters();
        // The file has no screen columns, so the screen fields are mapped onto TOP. That is enough
        // to build the text, as no statement is run here.
        F->FieldNameWellKey = "WELL";
        F->FieldNameFilterIndex = "TOP";
        F->FieldNameFilterTop = "TOP";
        F->FieldNameFilterBottom = "TOP";
        ds.GenerateSQL_Filters(src, sql, Extent);
        EXPECT_TRUE(HasLines(sql, {"FROM", c.Table})) << sql.join('\n').toStdString();
        EXPECT_EQ(HasLines(sql, QStringList{c.Table, " WHERE "} + join), c.Joined) << sql.join('\n').toStdString();
        // Until now the screens had no coordinates and the join was the sole condition after
        // WHERE. With X and Y mapped the band comes first and the join has to follow it with AND.
        F->FieldNameXPosition = "X";
        F->FieldNameYPosition = "Y";
        ds.GenerateSQL_Filters(src, sql, Extent);
        EXPECT_TRUE(HasLines(sql, Band("X", "Y")));
        EXPECT_EQ(HasLines(sql, Band("X", "Y") + QStringList{"    AND"} + join), c.Joined)
            << sql.join('\n').toStdString();
        ds.FieldInfoWaterLevels()->FieldNameWellKey = "WELL";
        ds.GenerateSQL_WaterLevels(src, sql, Extent);
        EXPECT_TRUE(HasLines(sql, {"FROM", c.Table})) << sql.join('\n').toStdString();
        EXPECT_EQ(HasLines(sql, QStringList{c.Table, " WHERE "} + join), c.Joined) << sql.join('\n').toStdString();
        // No inclination column is mapped, so all columns are read, again with the join alone as
        // condition.
        ds.GenerateSQL_Inclinations(src, sql, Extent);
        EXPECT_EQ(sql.mid(1),
                  QStringList({"  *", "FROM", c.Table}) + (c.Joined ? QStringList{" WHERE "} + join : QStringList{}));
        src->SetOpen(false);
    }
    // The folder the function names is deleted when the test ends, so it must not stay registered
    // for later tests.
    kv::sources::SetConversionDirFn({});
}

// The extent statement reads the dataset's own layer table, whatever
// reference the caller reads the layers through.
TEST(WellsStatements, TheExtentIsThatOfTheOwnLayerTable)
{
    TTestWells ds;
    const auto acc = Src(ST::stAccess, SST::sstAccess);
    ds.FieldInfoLayers()->FieldNameXPosition = "X";
    ds.FieldInfoLayers()->FieldNameYPosition = "Y";
    ds.SourceInfoLayers()->TableName = "Own";
    // A second table reference that differs in its table name; were it used, the statement would
    // end in "Other".
    TekKvSubSourceInfo other;
    other.TableName = "Other";
    EXPECT_EQ(ds.GenerateSQL_MinMaxXY(acc.get(), &other, ""),
              "SELECT\n  MIN(X) AS MINX,\n  MAX(X) AS MAXX,\n  MIN(Y) AS MINY,\n  MAX(Y) AS MAXY\nFROM\n  Own");
}

TEST(WellsDatasetModes, SourcePerTableAndThemeSupport)
{
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    sources.Add(Src(ST::stFirebird, SST::sstFirebirdJupiter, "Jup"));
    sources.Add(Src(ST::stAccess, SST::sstAccess, "Gen"));
    sources.Add(Src(ST::stAccess, SST::sstAccess, "Other"));
    sources.Add(Src(ST::stNbPostGreSQL, SST::sstNbPostGreSQL, "Portal"));
    TekKalvoraSourceManager &m = sources;
    TekKvDatasetWells ds;
    // Without a source name there is no mode and no source, although the manager already holds
    // four.
    EXPECT_EQ(ds.SourceMode(), TekKvSourceModeWells::smwNone);
    EXPECT_EQ(ds.GetSourceLayers(), nullptr);

    ds.SetSourceName("Jup");
    // In the national mode layers and water levels come from the dataset's own source;
    // inclinations are taken from the source named for them.
    ds.SourceInfoInclinations()->SourceName = "Other";
    EXPECT_EQ(ds.SourceMode(), TekKvSourceModeWells::smwJupiter);
    EXPECT_EQ(ds.GetSourceLayers(), m.GetSource_Name("Jup"));
    EXPECT_EQ(ds.GetSourceWaterLevels(), m.GetSource_Name("Jup"));
    EXPECT_EQ(ds.GetSourceInclinations(), m.GetSource_Name("Other"));
    EXPECT_TRUE(ds.HasWLThemeSupport());
    EXPECT_TRUE(ds.HasScreenWLThemeSupport());

    ds.SetSourceName("Gen");
    // In the generic mode each table has its own source name. The layers follow "Other" and not
    // the dataset's "Gen", and the screens, for which no name is given, have none.
    ds.SourceInfoLayers()->SourceName = "Other";
    EXPECT_EQ(ds.SourceMode(), TekKvSourceModeWells::smwGeneric);
    EXPECT_EQ(ds.GetSourceLayers(), m.GetSource_Name("Other"));
    EXPECT_EQ(ds.GetSourceFilters(), nullptr);
    EXPECT_FALSE(ds.HasWLThemeSupport());
    // Sources for levels and screens together with a time column turn the water-level theme on.
    // The theme by screen needs a filter-index column in the levels as well.
    ds.SourceInfoWaterLevels()->SourceName = "Other";
    ds.SourceInfoFilters()->SourceName = "Other";
    ds.FieldInfoWaterLevels()->FieldNameTimeOfMeasurement = "T";
    EXPECT_TRUE(ds.HasWLThemeSupport());
    EXPECT_FALSE(ds.HasScreenWLThemeSupport()) << "no filter-index column";
    ds.FieldInfoWaterLevels()->FieldNameFilterIndex = "F";
    EXPECT_TRUE(ds.HasScreenWLThemeSupport());
    // The name is found regardless of case: "other" matches the source "Other".
    EXPECT_TRUE(ds.GetSourceInUse("other"));
    EXPECT_FALSE(ds.GetSourceInUse("Portal"));

    ds.SetSourceName("Portal");
    EXPECT_EQ(ds.SourceMode(), TekKvSourceModeWells::smwNbPortal);
    // The inclination source is still named "Other" from above, but the portal holds inclinations
    // itself and takes precedence.
    EXPECT_EQ(ds.GetSourceInclinations(), m.GetSource_Name("Portal"));
    EXPECT_FALSE(ds.HasWLThemeSupport());
    // The manager is a local of this test, so the global pointer is cleared before it goes out of
    // scope.
    SetKalvoraSourceManager(nullptr);
}

TEST(WellsDatasetModes, XmlAndCopy)
{
    TekKvDatasetWells a;
    a.SetDatasetName("W");
    a.SQLWhere = "\"A = 1\"";
    a.WellCount = 12;
    a.IsStratigraphy = true;
    a.LithologySource = QStringList{"ML", "DS"};
    a.SourceInfoFilters()->SourceName = "S";
    a.SourceInfoFilters()->TableName = "T";
    a.FieldInfoWaterLevels()->FieldNameFilterIndex = "FI";
    QDomDocument doc;
    QDomElement node = doc.createElement("Dataset");
    doc.appendChild(node);
    a.SaveXML(doc, node);
    TekKvDatasetWells b;
    // The list starts with an entry that is not in the XML, so loading must replace it and not add
    // to it.
    b.LithologySource = QStringList{"stale"};
    b.LoadXML(doc, node, '.');
    EXPECT_EQ(b.SQLWhere, a.SQLWhere);
    EXPECT_EQ(b.WellCount, 12);
    EXPECT_TRUE(b.IsStratigraphy);
    EXPECT_EQ(b.LithologySource, a.LithologySource);
    EXPECT_EQ(b.SourceInfoFilters()->TableName, "T");
    EXPECT_EQ(b.FieldInfoWaterLevels()->FieldNameFilterIndex, "FI");
    // The nine characters compared are exactly "Wells=12;", so the saved well count opens the
    // text.
    EXPECT_EQ(b.GetInfoString().left(9), "Wells=12;");

    TekKvDatasetWells c;
    // Copying carries less than the XML does: the condition and the source references go over, the
    // stratigraphy flag and the rock symbols do not.
    c.Assign(&a);
    EXPECT_EQ(c.SQLWhere, a.SQLWhere);
    EXPECT_EQ(c.SourceInfoFilters()->SourceName, "S");
    EXPECT_FALSE(c.IsStratigraphy) << "not copied";
    EXPECT_TRUE(c.LithologySource.isEmpty()) << "not copied";
}

} // namespace
