// Borehole logs read from SQLite through Access-type sources (the Access
// text runs through the rewriter): the rows of a geophysics-database log
// selection equal what the fixture gives (a log per borehole, its datasets
// continuing it, a curve per log when no name is chosen, a top row at ground
// elevation, boreholes without a position left out), dataset numbers bound in batches,
// the log type and name lists, positions and counts; logs of a user table
// with their order check, value ranges and field names; crafted names
// refused; the project keys. Also the statements' text per dialect.
#include "LogsFixture.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetLogs.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "qmTypes.h"

#include "TestAnswers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace logsreadtest {

// Turns a data set into the text form of ExpectedRows. It moves the cursor and leaves it at the
// end, so a caller that walks the rows again must start with First.
QStringList RowsOf(TDataSet *ARows)
{
    QStringList rows;
    // The value column is read by position because its name changes with the selection, for
    // example GR_gamma or RES_long.
    const int value = 5;
    for (ARows->First(); !ARows->Eof(); ARows->Next())
        rows << logsfixture::RowText(ARows->FieldByName("BOREHOLENO").AsString(),
                                     ARows->FieldByName("DATASET").AsString(), ARows->FieldByName("X").AsFloat(),
                                     ARows->FieldByName("Y").AsFloat(), ARows->FieldByName("Z").AsFloat(),
                                     ARows->AsFloat(value));
    rows.sort();
    return rows;
}

// Holds one SQLite file and a logs data set that reads it through registered sources. Each test
// calls Load itself, because the number of extra datasets differs between tests.
class LogsSqlite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture's limits become the scene extent of the project; no test sets an extent on
        // ds itself. ExpectedRows has the same limits written in, so the two must change together.
        ProjectSettings()->SceneExtent() =
            TqmExtent(logsfixture::MinX, logsfixture::MaxX, logsfixture::MinY, logsfixture::MaxY);
        SetKalvoraSourceManager(&sources);
    }
    // Returns void because ASSERT_TRUE can leave only a function without a result.
    void Load(int AExtra)
    {
        file = dir.filePath(QStringLiteral("logs%1.sqlite").arg(AExtra));
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        ASSERT_TRUE(logsfixture::Load(conn.Database(), logsfixture::Engine::SQLite, AExtra, &err)) << err.toStdString();
        // The same file is registered three times under different sub types, so one database plays
        // the geophysics, the borehole and the user table source. The rows are committed by now,
        // so other connections see them.
        for (const auto &[name, sub] : {std::pair{"Gerda", TekKvSourceSubType::sstAccessGerda},
                                        std::pair{"Jupiter", TekKvSourceSubType::sstAccessJupiter},
                                        std::pair{"Tables", TekKvSourceSubType::sstAccess}}) {
            auto access = std::make_unique<TekKvSourceAccess>();
            access->SetSourceName(name);
            access->SetSourceSubType(sub);
            access->SetSource(file);
            sources.Add(std::move(access));
        }
        ds.SetDatasetName("Logs");
        ds.SetSourceName("Gerda");
        ds.JupiterSourceName = "Jupiter";
    }
    // Runs before the members are destroyed, so the global manager pointer is cleared while
    // sources still exists. The project settings are global too and would carry the extent into
    // later tests.
    void TearDown() override
    {
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Points ds at a user table and sets the table and column names anew, which also undoes what a
    // crafted case did to them. It leaves SQLWhere alone, so a test that sets it must clear it.
    void UseTable(const char *ATable)
    {
        ds.SetSourceName("Tables");
        ds.From = ATable;
        ds.FieldNameX = "x";
        ds.FieldNameY = "y";
        ds.FieldNameZ = "z";
        ds.FieldNameID = "id";
        ds.Fields = "gr";
        ds.ZIsDepth = true;
    }
    // Declared first so that it is destroyed last: the directory is removed after the data set,
    // the sources and the connection that use the file in it are gone.
    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKvDatasetLogs ds;
    // Collects the message texts raised during a test. An empty list stands for a run without
    // complaints, and tests clear it before they provoke the next message.
    kvtest::TAnswers answers;
};

TEST_F(LogsSqlite, GerdaSelectionsEqualTheFixture)
{
    Load(0);
    struct Case
    {
        const char *Type, *Name;
        int Rows;
    };
    // GR/gamma: datasets 1 and 2 of 101.1 continue one log (one row at the
    // ground), 101.2 matches with its trailing blank, 101.5 has one; RES with
    // no name: a log per curve.
    const Case cases[] = {{"GR", "gamma", 15}, {"gr", "GAMMA", 15}, {"RES", "", 24}, {"RES", "long", 11}};
    // The counts are written out besides the comparison, so a change in the fixture that shifts
    // read and expected rows alike is still noticed. RES with long gives 1 + 3 + 3 rows for 101.1
    // and 1 + 3 for 101.2, which is 11.
    for (const Case &c : cases) {
        std::unique_ptr<TDataSet> rows = ds.GetData_Gerda(ds.GetExtent(), c.Type, c.Name, "Jupiter", "");
        ASSERT_TRUE(rows) << c.Type << answers.Texts.join('\n').toStdString();
        EXPECT_EQ(RowsOf(rows.get()), logsfixture::ExpectedRows(c.Type, c.Name, 0)) << c.Type << "/" << c.Name;
        EXPECT_EQ(rows->RecordCount(), c.Rows) << c.Type << "/" << c.Name;
        // The column takes the type and name as they were asked for, not as stored: gr with GAMMA
        // gives gr_GAMMA, and RES without a name gives RES_ with nothing after it.
        EXPECT_EQ(rows->FieldDefs()[5].Name, QString(c.Type) + "_" + c.Name);
    }
    // An empty type reads nothing; a type without logs gives no data set.
    EXPECT_EQ(ds.GetData_Gerda(ds.GetExtent(), "", "gamma", "Jupiter", ""), nullptr);
    EXPECT_EQ(ds.GetData_Gerda(ds.GetExtent(), "SONIC", "", "Jupiter", ""), nullptr);
    // A type that looks like SQL is a value.
    EXPECT_EQ(ds.GetData_Gerda(ds.GetExtent(), "GR' OR '1'='1", "", "Jupiter", ""), nullptr);
    // The three empty results above raise no message: finding no logs is not an error.
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
    // A missing borehole source is named.
    EXPECT_EQ(ds.GetData_Gerda(ds.GetExtent(), "GR", "", "Nowhere", ""), nullptr);
    // ASSERT rather than EXPECT, because the next line indexes the list.
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts[0], "Jupiter database used by logs dataset is invalid: Logs");
}

// The extras are datasets 1000 to 2199, all of 101.5. They continue the log that dataset 7 began,
// so they add one row each and no further ground row: 15 + 1200 = 1215 rows.
TEST_F(LogsSqlite, ManyDatasetsAreBoundInBatches)
{
    Load(1200);
    std::unique_ptr<TDataSet> rows = ds.GetData_Gerda(ds.GetExtent(), "GR", "gamma", "Jupiter", "");
    ASSERT_TRUE(rows) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(RowsOf(rows.get()), logsfixture::ExpectedRows("GR", "gamma", 1200));
    // The rows come in borehole, dataset and depth order across the batches.
    QString lastKey;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        // The dataset number is padded to six digits so that text order equals number order:
        // 000007 sorts before 001000, while a plain 7 would sort after 1000.
        const QString key = rows->FieldByName("BOREHOLENO").AsString() + "|"
                            + QString::number(rows->FieldByName("DATASET").AsString().toInt()).rightJustified(6, '0');
        // Equal keys are allowed, since the rows of one dataset share a key.
        EXPECT_LE(lastKey, key);
        lastKey = key;
    }
    QStringList types;
    ds.GetLogTypeList(types, "Jupiter", ds.GetExtent());
    types.sort();
    EXPECT_EQ(types, QStringList({"GR", "RES"})) << "each type once over all batches; null types left out";
}

// Follows one data set from the choice lists through two selections to its counts, positions,
// field names and value range. The steps build on each other: the selections added midway are what
// the later calls report on.
TEST_F(LogsSqlite, ListsPositionsAndCounts)
{
    Load(0);
    QStringList types;
    ds.GetLogTypeList(types, "Jupiter", ds.GetExtent());
    types.sort();
    EXPECT_EQ(types, QStringList({"GR", "RES"}));
    QStringList names;
    // The type is given in lower case to show that the name list ignores case as well.
    ds.GetLogNameList(names, "Jupiter", ds.GetExtent(), "res");
    names.sort();
    EXPECT_EQ(names, QStringList({"long", "short"}));
    // No log heads in the extent: empty lists.
    ds.GetLogTypeList(types, "Jupiter", TqmExtent(100, 200, 100, 200));
    // The list still held two types before this call, so an empty result also shows that the call
    // clears what it was given.
    EXPECT_TRUE(types.isEmpty());

    ds.GerdaLogInfos().AddNew("GR", "gamma");
    ds.GerdaLogInfos().AddNew("RES", "short");
    std::unique_ptr<TekDataSetList> all = ds.GetData();
    ASSERT_TRUE(all) << answers.Texts.join('\n').toStdString();
    // One data set for each selection, in contrast to the single one a user table gives.
    ASSERT_EQ(all->size(), 2u);
    // A borehole counts once however many selections it appears in: GR finds three and RES finds
    // two of the same, and the count is 3, not 5.
    EXPECT_EQ(ds.LogCount(), 3) << "101.1, 101.2 and 101.5";
    // RES with short has 11 rows for the same reason as long: one of the two RES curves in each of
    // datasets 1, 2 and 3, plus two ground rows.
    EXPECT_EQ(ds.RecordCount(), 15 + 11);
    EXPECT_TRUE(ds.GetInfoString().startsWith("Logs=3;")) << ds.GetInfoString().toStdString();
    std::unique_ptr<TqmCoords> points = ds.GetData_Points();
    ASSERT_TRUE(points);
    ASSERT_EQ(points->Count(), 3);
    QStringList ids;
    for (int i = 0; i < points->Count(); ++i)
        ids << (*points)[i]->IDStr();
    ids.sort();
    // 101.2 is expected without the trailing blank its log head carries, unlike in the rows of
    // GetData_Gerda.
    EXPECT_EQ(ids, QStringList({"101.1", "101.2", "101.5"}));
    ds.UpdateMetaData();
    EXPECT_EQ(ds.LogCount(), 3);
    QStringList fields;
    ds.GetFieldNames(fields, TFieldTypeSet{});
    EXPECT_EQ(fields, QStringList({"GR_gamma", "RES_short"}));
    double mn = 0, mx = 0;
    ASSERT_TRUE(ds.GetFieldMinMax("RES_short", mn, mx));
    // 121 is dataset 1, curve 2, depth 1, and 323 is dataset 3, curve 2, depth 3, so the range
    // spans all the datasets with this curve in the extent.
    EXPECT_DOUBLE_EQ(mn, 121);
    EXPECT_DOUBLE_EQ(mx, 323);
    // The marker -7 shows that an unknown field leaves the caller's minimum untouched.
    mn = mx = -7;
    EXPECT_FALSE(ds.GetFieldMinMax("NOPE", mn, mx));
    EXPECT_EQ(mn, -7);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
}

TEST_F(LogsSqlite, TableLogsOrderRangesAndNames)
{
    Load(0);
    UseTable("LOGTAB");
    std::unique_ptr<TekDataSetList> all = ds.GetData();
    ASSERT_TRUE(all) << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(all->size(), 1u);
    // T1 and T2 have three rows each; a user table gets no ground rows.
    EXPECT_EQ((*all)[0]->RecordCount(), 6) << "T3 lies outside";
    EXPECT_EQ(ds.LogCount(), 2);
    // The source extent covers the whole table, T3 at X 9000 included, although the rows read stop
    // at the scene extent.
    EXPECT_EQ(ds.ExtentSource().MaxX(), 9000);
    double mn = 0, mx = 0;
    ASSERT_TRUE(ds.GetFieldMinMax("GR", mn, mx));
    // 11 comes from T1 at depth 1 and 71.1 from T2 at depth 7.
    EXPECT_DOUBLE_EQ(mn, 11);
    EXPECT_DOUBLE_EQ(mx, 71.1);
    QStringList fields;
    ds.GetFieldNames(fields, TFieldTypeSet{TFieldType::ftFloat});
    EXPECT_TRUE(fields.contains("GR", Qt::CaseInsensitive)) << fields.join(',').toStdString();
    // Asking for float fields leaves out the text column.
    EXPECT_FALSE(fields.contains("ID", Qt::CaseInsensitive));
    std::unique_ptr<TqmCoords> points = ds.GetData_Points();
    ASSERT_TRUE(points);
    EXPECT_EQ(points->Count(), 2);

    // Equal depths pass; a depth going up fails on its log.
    EXPECT_TRUE(ds.ValidateDataOrder());
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
    // T1 with depths 1 and 2 passes, T4 with 3 and then 2 does not, so the message has to name the
    // second log.
    ds.From = "LOGBAD";
    EXPECT_FALSE(ds.ValidateDataOrder());
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts[0], "Values for Depth must be ascending. Failed on Log: T4");
    // As elevations the same rows fail on the first log.
    ds.ZIsDepth = false;
    answers.Texts.clear();
    EXPECT_FALSE(ds.ValidateDataOrder());
    // value(0) gives an empty string when no message came, so the comparison fails instead of the
    // index.
    EXPECT_EQ(answers.Texts.value(0), "Values for elevation must be descending. Failed on Log: T1");
    // Rows that cannot be read are not reported as in order.
    ds.From = "NOSUCHTABLE";
    answers.Texts.clear();
    EXPECT_FALSE(ds.ValidateDataOrder());
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_TRUE(answers.Texts[0].startsWith("Error reading dataset: Logs")) << answers.Texts[0].toStdString();
}

// Each case puts a second statement into a different part of the query. A refusal means no data, a
// message, and unchanged row counts in the tables.
TEST_F(LogsSqlite, CraftedNamesAreRefusedAndNothingChanges)
{
    Load(0);
    const QString before = logsfixture::Fingerprint(conn.Database());
    struct Case
    {
        const char *Name;
        // Changes one setting of an otherwise valid data set, so a refusal can be traced to that
        // setting.
        std::function<void(TekKvDatasetLogs &)> Craft;
    };
    // The statements aim at LOGHEA because Fingerprint counts it: a drop would show as missing and
    // a delete as 0.
    const Case cases[] = {
        {"table", [](TekKvDatasetLogs &d) { d.From = "LOGTAB; DROP TABLE LOGHEA"; }},
        {"column", [](TekKvDatasetLogs &d) { d.FieldNameX = "x; DROP TABLE LOGHEA"; }},
        {"condition", [](TekKvDatasetLogs &d) { d.SQLWhere = "\"1=1; DELETE FROM LOGHEA\""; }},
    };
    for (const Case &c : cases) {
        UseTable("LOGTAB");
        c.Craft(ds);
        answers.Texts.clear();
        EXPECT_EQ(ds.GetData(), nullptr) << c.Name;
        ASSERT_FALSE(answers.Texts.isEmpty()) << c.Name;
        EXPECT_EQ(logsfixture::Fingerprint(conn.Database()), before) << c.Name;
        // UseTable does not reset the condition, so it is cleared here before the next case and
        // before the geophysics read below.
        ds.SQLWhere.clear();
    }
    // The selection's condition text on the geophysics database too.
    ds.SetSourceName("Gerda");
    answers.Texts.clear();
    EXPECT_EQ(ds.GetData_Gerda(ds.GetExtent(), "GR", "", "Jupiter", "\"1=1; DELETE FROM LOGDATA\""), nullptr);
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_EQ(logsfixture::Fingerprint(conn.Database()), before);
}

// Sets the single type and name pair as well as the list, so the saved element holds both forms
// and can be read back in either way.
TEST_F(LogsSqlite, ProjectKeysAndOldSingleSelection)
{
    Load(0);
    ds.GerdaLogType = "GR";
    ds.GerdaLogName = "gamma";
    ds.GerdaLogInfos().AddNew("RES", "short");
    ds.GerdaLogInfos().AddNew("RES", "long");
    QDomDocument doc;
    QDomElement root = doc.createElement("Dataset");
    doc.appendChild(root);
    ds.SaveXML(doc, root);
    for (const char *key : {"JupiterSourceName", "GerdaLogType", "GerdaLogName", "LogCount", "GerdaLogInfos"})
        EXPECT_FALSE(root.firstChildElement(key).isNull()) << key;
    TekKvDatasetLogs r;
    r.LoadXML(doc, root, '.');
    EXPECT_EQ(r.JupiterSourceName, "Jupiter");
    // The list comes back with its own two entries; the single GR and gamma pair does not become a
    // third.
    ASSERT_EQ(r.GerdaLogInfos().Count(), 2);
    EXPECT_EQ(r.GerdaLogInfos().Items(1)->LogName, "long");
    // A project older than version 5 keeps only the single pair.
    const auto saved = SourceContext().KvMODVersionRead;
    SourceContext().KvMODVersionRead = [] { return 4; };
    TekKvDatasetLogs old;
    old.SetSourceName("Gerda");
    old.LoadXML(doc, root, '.');
    SourceContext().KvMODVersionRead = saved;
    // Both forms are in the element, so a count of one shows that the list was ignored and the
    // entry was made from the pair.
    ASSERT_EQ(old.GerdaLogInfos().Count(), 1);
    EXPECT_EQ(old.GerdaLogInfos().Items(0)->LogType, "GR");
    // Assign copies the selections.
    TekKvDatasetLogs a;
    // Assign must leave the target's own temporary log values alone, so they are set beforehand
    // and expected unchanged.
    a.SetTmpLogValues({"kept"});
    a.Assign(&ds);
    EXPECT_EQ(a.GerdaLogInfos().Count(), 2);
    EXPECT_EQ(a.TmpLogValues(), QStringList({"kept"}));
}

// A source with just a type, a sub type and a name. It is never opened, as the tests using it
// check statement text and need no database.
std::unique_ptr<TekKvSource> Src(TekKvSourceType AType, TekKvSourceSubType ASub)
{
    auto s = std::make_unique<TekKvSourceFile>();
    s->SetSourceType(AType);
    s->SetSourceSubType(ASub);
    s->SetSourceName("Src");
    return s;
}

TEST(LogsStatements, TextPerDialect)
{
    using ST = TekKvSourceType;
    using SST = TekKvSourceSubType;
    TekKvDatasetLogs ds;
    // The fractions show the rounding: lower limits go down (100.7 to 100) and upper limits go up
    // (200.2 to 201), so no borehole inside the extent is lost.
    const TqmExtent e(100.7, 200.2, 300.3, 400.9);
    QStringList sql;
    const auto acc = Src(ST::stAccess, SST::sstAccessJupiter);
    ds.GenerateSQL_Jupiter(acc.get(), sql, e);
    EXPECT_EQ(sql, QStringList({"SELECT", "  BOREHOLENO, ELEVATION, XUTM, YUTM", "FROM", "  BOREHOLE", "WHERE",
                                "  (XUTM >= 100)", "    AND", "  (XUTM <= 201)", "    AND", "  (YUTM >= 300)",
                                "    AND", "  (YUTM <= 401)"}));
    struct Case
    {
        ST Type;
        SST Sub;
        QString Value, Like;
    };
    // Firebird and Oracle compare text by case, so the column is wrapped in UPPER; the Access and
    // SQL Server forms leave it as it is. The bound type is in upper case for all four.
    const Case cases[] = {
        {ST::stAccess, SST::sstAccessGerda, "[VALUE]", "  (LOGCURVE.LOGTYPE LIKE :LOGTYPE)"},
        {ST::stFirebird, SST::sstFirebirdGerda, "\"VALUE\"", "  (UPPER(LOGCURVE.LOGTYPE) LIKE :LOGTYPE)"},
        {ST::stMSSQL, SST::sstMSSQLGerda, "[VALUE]", "  (LOGCURVE.LOGTYPE LIKE :LOGTYPE)"},
        {ST::stOracle, SST::sstOracleGerda, "VALUE", "  (UPPER(LOGCURVE.LOGTYPE) LIKE :LOGTYPE)"},
    };
    for (const Case &c : cases) {
        const auto src = Src(c.Type, c.Sub);
        // The same list is passed to each call and compared as a whole, so a generator must
        // replace its contents, not append. Without a log name there is no condition on LOGNAME.
        ds.GenerateSQL_Gerda(src.get(), sql, "gr", "", {"7", "12"}, "");
        EXPECT_EQ(sql,
                  QStringList({"SELECT ",
                               "  LOGHEA.BOREHOLENO, LOGHEA.DATASET, LOGCURVE.CURVENO, LOGCURVE.LOGNAME, "
                               "LOGDATA.DEPTH, LOGDATA."
                                   + c.Value,
                               "FROM", "  LOGHEA, LOGDATA, LOGCURVE", "WHERE", "  (LOGHEA.DATASET = LOGDATA.DATASET)",
                               "    AND", "  (LOGHEA.DATASET = LOGCURVE.DATASET)", "    AND",
                               "  (LOGDATA.CURVENO = LOGCURVE.CURVENO)", "    AND", c.Like, "    AND",
                               "  (LOGHEA.DATASET IN (:DS0, :DS1))",
                               "ORDER BY LOGHEA.BOREHOLENO, LOGHEA.DATASET, LOGCURVE.CURVENO, LOGDATA.DEPTH"}))
            << int(c.Type);
        // The type comes first, then one parameter for each dataset number, in the order of the
        // placeholders: GR, 7, 12.
        ASSERT_EQ(ds.SQLParams.size(), 3u);
        EXPECT_EQ(ds.SQLParams[0].second.toString(), "GR");
        EXPECT_EQ(ds.SQLParams[2].second.toLongLong(), 12);
    }
    const auto fb = Src(ST::stFirebird, SST::sstFirebird);
    TekTabularNames n;
    n.X = "X";
    n.Y = "Y";
    n.Z = "Z";
    n.Fields = "GR";
    n.From = "LOGTAB";
    ds.GenerateSQL_FirstRow(fb.get(), sql, n);
    EXPECT_EQ(sql, QStringList({"SELECT First 1 ", "  X, Y, Z, GR", "FROM", "  LOGTAB"}));
    const auto ora = Src(ST::stOracle, SST::sstOracle);
    // A star stands in for the whole column list, so X, Y and Z are not named again beside it.
    n.Fields = "*";
    ds.GenerateSQL_FirstRow(ora.get(), sql, n);
    EXPECT_EQ(sql, QStringList({"SELECT ", "  *", "FROM", "  LOGTAB", "WHERE ROWNUM = 1"}));

    const auto portal = Src(ST::stNbPostGreSQL, SST::sstNbPostGreSQL);
    ds.NbSettings().SetIDList({"42"});
    ds.GenerateSQL_Portal(portal.get(), sql, e, {"GR", "RES'x"});
    const QString text = sql.join('\n');
    EXPECT_TRUE(text.contains("L.logfileid = :logfileid")) << text.toStdString();
    // Each series gets its own placeholder, so a quote in a name such as RES'x never reaches the
    // statement text.
    EXPECT_TRUE(text.contains(" AND V.name IN (:S0, :S1)"));
    EXPECT_FALSE(text.contains("RES'x")) << "series names are bound";
    // Rows grouped by log, then series, then rising depth depend on this last line.
    EXPECT_EQ(sql.last(), "lgName, V.name, V.depth");
}

} // namespace logsreadtest
