// 2D models read from SQLite and CSV files: whole geophysics-database models
// that have a cell in the extent (chosen by a sub-select, not a list of ids);
// a user's cell table with the top row of cells per model (depths within
// 0.01), the deepest depth as the depth bound, heights and widths of one
// model (depth matched with a tolerance, model id bound); profile positions
// from a second file; crafted names refused; the project keys; the
// statements' text.
#include "TDVFixture.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetInfo.h"
#include "kvDatasetTDV.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "qmTypes.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tdvreadtest {

// Runs TekKvDatasetTDV against a SQLite file and two CSV files that the fixture writes from the
// cell lists in TDVFixture.h. SetUp loads the tables and registers four named sources with the
// global source manager; a dataset then finds its source by name, and UseTable switches it from
// the fixed geophysics schema to a mapped user table. The tests compare row counts, model groups
// and positions with values worked out from those cell lists. Two plain tests at the end need no
// data: one saves, loads and copies the column maps, the other compares generated statements line
// by line.
class TDVSqlite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProjectSettings()->SceneExtent() =
            TqmExtent(tdvfixture::MinX, tdvfixture::MaxX, tdvfixture::MinY, tdvfixture::MaxY);
        // The connection stays open beside the sources that read the same file, because the test
        // of crafted names counts the table rows through it afterwards.
        file = dir.filePath("tdv.sqlite");
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        ASSERT_TRUE(tdvfixture::Load(conn.Database(), tdvfixture::Engine::SQLite, &err)) << err.toStdString();
        SetKalvoraSourceManager(&sources);
        // Two sources point at the same SQLite file and differ in subtype: "Gerda" makes the
        // dataset read TDVCELL with its fixed column names, "Tables" makes it follow the column
        // map.
        for (const auto &[name, sub] : {std::pair{"Gerda", TekKvSourceSubType::sstAccessGerda},
                                        std::pair{"Tables", TekKvSourceSubType::sstAccess}}) {
            auto access = std::make_unique<TekKvSourceAccess>();
            access->SetSourceName(name);
            access->SetSourceSubType(sub);
            access->SetSource(file);
            sources.Add(std::move(access));
        }
        // The CSV rows repeat those of TDVTAB, so both sources must give the same counts. The
        // header is in upper case while UseTable gives lower case names, so these tests also rely
        // on column names matching without regard to case.
        QString cells = "MID;DIST;X;Y;Z;RHO;DEPTH\n";
        for (const auto &c : tdvfixture::TabCells())
            cells += QStringLiteral("%1;%2;%3;2000;30;7.5;%4\n").arg(c.Model).arg(c.Distance).arg(c.X).arg(c.Depth);
        kvtest::writeFile(dir.filePath("cells.csv"), cells.toUtf8());
        // Model A stands on both sides of B on purpose: grouping must look up the model of a row
        // and not start a new group whenever the id changes.
        kvtest::writeFile(dir.filePath("prof.csv"), "MID;PX;PY\nA;1000;2000\nB;1050;2000\nA;1200;2000\n");
        for (const auto &[name, f] : {std::pair{"CellsCsv", "cells.csv"}, std::pair{"ProfCsv", "prof.csv"}}) {
            auto csv = std::make_unique<TekKvSourceCSV>();
            csv->SetSourceName(name);
            csv->SetSourceSubType(TekKvSourceSubType::sstCSVCSV);
            csv->SetSource(dir.filePath(f));
            sources.Add(std::move(csv));
        }
        ds.SetDatasetName("Sections");
        ds.SetSourceName("Gerda");
    }
    void TearDown() override
    {
        // The manager is a member of the fixture, so the global pointer has to be cleared before
        // the fixture is destroyed.
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Points the dataset at a source and maps the columns of TDVTAB; the CSV sources take an empty
    // table name. SQLWhere and UseProfileCoords are left as they were, so a test that changes them
    // has to reset them itself.
    void UseTable(const QString &ASource, const QString &ATable)
    {
        ds.SetSourceName(ASource);
        auto &M = *ds.DatasetTDVFieldInfo();
        M.FieldNameTable = ATable;
        M.FieldNameID = "mid";
        M.FieldNameDistance = "dist";
        M.FieldNameX = "x";
        M.FieldNameY = "y";
        M.FieldNameZ = "z";
        M.FieldNameValue = "rho";
        M.FieldNameDepth = "depth";
    }
    // Declared first and therefore destroyed last, after the connection, the sources and the
    // dataset that use files in it.
    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKvDatasetTDV ds;
    // Collects the texts the dataset reports. A successful read must leave Texts empty, and a
    // failed read puts its error there.
    kvtest::TAnswers answers;
};

// The extent only chooses models. Model 1 is chosen through its cells at x 1000 and 1100 and model
// 3 through 1140, and then their cells at 1200, 1300 and 7000 must come along: 8 + 2 = 10 rows.
TEST_F(TDVSqlite, WholeModelsWithACellInTheExtent)
{
    std::unique_ptr<TDataSet> rows = ds.GetData();
    ASSERT_TRUE(rows) << answers.Texts.join('\n').toStdString();
    QStringList got;
    for (rows->First(); !rows->Eof(); rows->Next())
        got << QStringLiteral("%1@%2")
                   .arg(rows->FieldByName("MODEL").AsInteger())
                   .arg(rows->FieldByName("XUTM").AsFloat());
    // The expected list comes from the fixture's cells without model 2, whose x starts at 5000.
    // Both lists are sorted because the statement orders by model and distance only, which leaves
    // cells at two depths in no fixed order.
    QStringList want;
    for (const auto &c : tdvfixture::Cells())
        if (c.Model != 2)
            want << QStringLiteral("%1@%2").arg(c.Model).arg(c.X);
    got.sort();
    want.sort();
    EXPECT_EQ(got, want) << "cells outside the extent of a chosen model are read too";
    EXPECT_EQ(ds.ModelCount, 2);
    EXPECT_EQ(ds.RecordCount(), 10);
    EXPECT_TRUE(ds.GetInfoString().startsWith("Models=2;"));
    // The source extent covers the rows that were read, so it reaches model 3's far cell at 7000
    // and not just the scene's edge at 1150.7.
    EXPECT_EQ(ds.ExtentSource().MaxX(), 7000);
    std::unique_ptr<TqmCoords> points = ds.GetData_Points();
    ASSERT_TRUE(points);
    EXPECT_EQ(points->Count(), 10);

    // No model in the extent: nothing.
    rows = ds.GetData(TqmExtent(0, 10, 0, 10), "");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->RecordCount(), 0);
    // A condition text is one condition.
    rows = ds.GetData(ds.GetExtent(), "\"RHO > 20\"");
    ASSERT_TRUE(rows);
    // RHO is 10 * model + depth: model 1 has 15 at depth 5 and 25 at depth 15, model 3 has 35.
    // Above 20 that leaves 4 + 2 rows; model 2 would also match but has no cell in the extent.
    EXPECT_EQ(rows->RecordCount(), 6) << "model 1 at depth 15 and model 3";
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
}

// For a user table the extent filters cells, not models. A keeps x 1000 and 1100 at two depths, B
// keeps its two cells and C at 9000 drops out, which gives 6 rows and 2 models.
TEST_F(TDVSqlite, TableCellsTopRowsHeightsAndWidths)
{
    for (const auto &[src, table] : {std::pair{"Tables", "tdvtab"}, std::pair{"CellsCsv", ""}}) {
        UseTable(src, table);
        // The same dataset object goes through both sources, so its metadata is marked for renewal
        // before the read from the next one.
        ds.SetMetaDataMustUpdate(true);
        std::unique_ptr<TDataSet> rows = ds.GetData();
        ASSERT_TRUE(rows) << src << answers.Texts.join('\n').toStdString();
        EXPECT_EQ(rows->RecordCount(), 6) << src;
        EXPECT_EQ(ds.ModelCount, 2) << src;
        EXPECT_GE(rows->FindFieldIndex("Abs_Depth"), 0);
        double maxElev = 0, minElev = 0, maxDepth = 0;
        // The three numbers are filled by the call. Depths are stored negative, so a maxDepth of
        // 15 also shows that the absolute value is used.
        std::unique_ptr<TekTDVGroups> groups = ds.GetData_Points_Grouped(maxElev, minElev, maxDepth);
        ASSERT_TRUE(groups) << src;
        ASSERT_EQ(groups->size(), 2u) << src;
        EXPECT_EQ(groups->at("A")->Count(), 2) << src << ": depth 5.005 is the top row too";
        EXPECT_EQ(groups->at("B")->Count(), 1) << src << ": one position once";
        EXPECT_DOUBLE_EQ(maxDepth, 15) << src << ": the deepest cell, not a fixed 200";
        EXPECT_DOUBLE_EQ(maxElev, 30);
        EXPECT_DOUBLE_EQ(minElev, 30);

        std::unique_ptr<TDataSet> heights = ds.GetData_Heigths("A");
        ASSERT_TRUE(heights) << src << answers.Texts.join('\n').toStdString();
        // Model A has the three different depths 5, 5.005 and 15.
        EXPECT_EQ(heights->RecordCount(), 3) << src;
        std::unique_ptr<TDataSet> widths = ds.GetData_Widths("A", 15);
        ASSERT_TRUE(widths) << src << answers.Texts.join('\n').toStdString();
        // Distances 0, 100 and 200: the cell at x 1200 counts here although it lies outside the
        // extent, since widths are read for the model as a whole.
        EXPECT_EQ(widths->RecordCount(), 3) << src;
        widths = ds.GetData_Widths("A", 5.005);
        ASSERT_TRUE(widths);
        // The tolerance for widths is a millionth of the depth, far narrower than the 0.01 of the
        // top row. At 5.005 it spans about 0.000005 to either side, so the cells at depth 5 do not
        // match.
        EXPECT_EQ(widths->RecordCount(), 1) << src;
        widths = ds.GetData_Widths("A' OR '1'='1", 15);
        ASSERT_TRUE(widths);
        EXPECT_EQ(widths->RecordCount(), 0) << "the model id is a value";
    }
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();

    // Without an id column all rows are one model, and there are no groups.
    ds.DatasetTDVFieldInfo()->FieldNameID.clear();
    ds.SetMetaDataMustUpdate(true);
    ASSERT_TRUE(ds.GetData());
    EXPECT_EQ(ds.ModelCount, 1);
    double a = 0, b = 0, c = 0;
    EXPECT_EQ(ds.GetData_Points_Grouped(a, b, c), nullptr);
}

// Cells without x and y take their positions from a second source that is joined by model id. The
// map then counts as complete without the two position columns.
TEST_F(TDVSqlite, ProfilePositions)
{
    UseTable("CellsCsv", "");
    auto &M = *ds.DatasetTDVFieldInfo();
    M.UseProfileCoords = true;
    M.FieldNameX.clear();
    M.FieldNameY.clear();
    EXPECT_TRUE(M.HasValues());
    ds.SourceInfoProfiles()->SourceName = "ProfCsv";
    auto &P = *ds.DatasetTDVProfileFieldInfo();
    P.FieldNameID = "mid";
    P.FieldNameX = "px";
    P.FieldNameY = "py";
    std::unique_ptr<TDataSet> rows = ds.GetData();
    ASSERT_TRUE(rows) << answers.Texts.join('\n').toStdString();
    // All 9 rows of the cell file come back, with C included, because the cells have no
    // coordinates that the extent could filter.
    EXPECT_EQ(rows->RecordCount(), 9) << "no extent band with profile positions";
    EXPECT_EQ(ds.ExtentSource().MaxX(), 0) << "no source extent";
    EXPECT_EQ(ds.GetData_Points(), nullptr);
    std::unique_ptr<TqmCoords> a = ds.GetData_ProfileCoords("A");
    ASSERT_TRUE(a) << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(a->Count(), 2);
    EXPECT_EQ((*a)[1]->IDStr(), "A");
    // The call needs three variables to write to, but only the groups are checked here.
    double x = 0, y = 0, z = 0;
    std::unique_ptr<TekTDVGroups> groups = ds.GetDate_Points_Profiles(x, y, z);
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->at("A")->Count(), 2) << "A comes back after B and continues its group";
    EXPECT_EQ(groups->at("B")->Count(), 1);
    // Without an id column one group under the empty key.
    P.FieldNameID.clear();
    groups = ds.GetDate_Points_Profiles(x, y, z);
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 1u);
    EXPECT_EQ(groups->at(QString())->Count(), 3);
}

// A name or condition that carries a second statement must make GetData return null with an error
// text, and both tables must keep their row counts.
TEST_F(TDVSqlite, CraftedNamesAreRefusedAndNothingChanges)
{
    // The fingerprint holds a row count per table, here 18 and 9. A dropped table would show as
    // "missing" and a DELETE as a lower count.
    const QString before = tdvfixture::Fingerprint(conn.Database());
    const std::pair<const char *, std::function<void(TekKvDatasetTDV &)>> cases[] = {
        {"table", [](TekKvDatasetTDV &d) { d.DatasetTDVFieldInfo()->FieldNameTable = "tdvtab; DROP TABLE TDVCELL"; }},
        {"depth",
         [](TekKvDatasetTDV &d) { d.DatasetTDVFieldInfo()->FieldNameDepth = "depth); DROP TABLE TDVCELL; --"; }},
        {"condition", [](TekKvDatasetTDV &d) { d.SQLWhere = "\"1=1; DELETE FROM TDVCELL\""; }},
    };
    // UseTable restores the names that the previous case spoiled, but it does not touch SQLWhere,
    // which is cleared separately. The craft step has to come after both, and the texts are
    // emptied so that Texts[0] belongs to the current case.
    for (const auto &[name, craft] : cases) {
        UseTable("Tables", "tdvtab");
        ds.SQLWhere.clear();
        craft(ds);
        answers.Texts.clear();
        EXPECT_EQ(ds.GetData(), nullptr) << name;
        ASSERT_FALSE(answers.Texts.isEmpty()) << name;
        EXPECT_TRUE(answers.Texts[0].startsWith("Error reading dataset: Sections")) << name;
        EXPECT_EQ(tdvfixture::Fingerprint(conn.Database()), before) << name;
    }
}

TEST(TDVMaps, ValuesKeysAndCopies)
{
    TekKvDatasetTDVFieldInfo m;
    m.FieldNameValue = "R";
    m.FieldNameDepth = "D";
    m.FieldNameDistance = "S";
    // Value, depth and distance are set but no position columns, so the map is incomplete until
    // profile positions are switched on. The model id is still empty at that point and is not
    // required.
    EXPECT_FALSE(m.HasValues());
    m.UseProfileCoords = true;
    EXPECT_TRUE(m.HasValues());
    m.FieldNameID = "M";
    QDomDocument doc;
    QDomElement root = doc.createElement("Dataset");
    doc.appendChild(root);
    TekKvDatasetTDV ds;
    ds.DatasetTDVFieldInfo()->Assign(&m);
    ds.DatasetTDVProfileFieldInfo()->FieldNameX = "PX";
    ds.SourceInfoProfiles()->SourceName = "Prof";
    ds.SQLWhere = "\"R > 1\"";
    ds.SaveXML(doc, root);
    // The key names are checked literally because a save and load round trip alone would not
    // notice a key renamed on both sides, which would leave existing project files unread. Note
    // that FieldNameID is stored under a key ending in "Model".
    EXPECT_EQ(root.firstChildElement("DatasetTDVFieldInfo").firstChildElement("TDV_FFieldNameModel").text(), "M");
    EXPECT_EQ(root.firstChildElement("DatasetTDVProfileFieldInfo").firstChildElement("TDV_FFieldNameXProf").text(),
              "PX");
    TekKvDatasetTDV r;
    r.LoadXML(doc, root, '.');
    EXPECT_EQ(r.DatasetTDVFieldInfo()->FieldNameID, "M");
    EXPECT_TRUE(r.DatasetTDVFieldInfo()->UseProfileCoords);
    EXPECT_EQ(r.DatasetTDVProfileFieldInfo()->FieldNameX, "PX");
    EXPECT_EQ(r.SourceInfoProfiles()->SourceName, "Prof");
    EXPECT_EQ(r.SQLWhere, "\"R > 1\"");
    TekKvDatasetTDV c;
    // Copies from the loaded dataset and not from the first one, so the values have passed through
    // both XML and Assign, including the nested profile source.
    c.Assign(&r);
    EXPECT_EQ(c.DatasetTDVFieldInfo()->FieldNameDepth, "D");
    EXPECT_EQ(c.SourceInfoProfiles()->SourceName, "Prof");
}

TEST(TDVStatements, Text)
{
    // This source only supplies type and subtype for choosing the dialect and schema; the
    // statements are compared as text and not run.
    auto src = std::make_unique<TekKvSourceFile>();
    src->SetSourceType(TekKvSourceType::stFirebird);
    src->SetSourceSubType(TekKvSourceSubType::sstFirebirdGerda);
    TekKvDatasetTDV ds;
    QStringList sql;
    // The extent is rounded outwards to whole numbers: 100.7 becomes 100 and 200.2 becomes 201. No
    // cell inside the real extent is lost, though a few just outside may be read.
    ds.GenerateSQL(src.get(), sql, TqmExtent(100.7, 200.2, 300.3, 400.9), "");
    EXPECT_EQ(sql, QStringList({"SELECT ",
                                "  MODEL, CELL, DISTANCE, DEPTH, ELEVATION, RHO, CELLWIDTH, CELLHEIGHT, XUTM, YUTM",
                                "FROM",
                                "  TDVCELL",
                                "WHERE",
                                "  MODEL IN (",
                                "    SELECT DISTINCT",
                                "      MODEL",
                                "    FROM",
                                "      TDVCELL",
                                "    WHERE",
                                "      (XUTM >= 100)",
                                "        AND",
                                "      (XUTM <= 201)",
                                "        AND",
                                "      (YUTM >= 300)",
                                "        AND",
                                "      (YUTM <= 401)",
                                "  )",
                                "ORDER BY MODEL, DISTANCE"}));
    TekKvDatasetTDVFieldInfo m;
    m.FieldNameTable = "T";
    m.FieldNameID = "M";
    m.FieldNameDistance = "S";
    m.FieldNameX = "X";
    m.FieldNameY = "Y";
    m.FieldNameValue = "R";
    m.FieldNameDepth = "D";
    // sql still holds the previous statement, so the exact comparison also shows that a generator
    // replaces the list. The quotes around the condition are removed and it is put in parentheses,
    // which keeps an OR inside it from bypassing the extent. The unmapped z column is left out.
    ds.GenerateSQLCSV(src.get(), sql, TqmExtent(100.7, 200.2, 300.3, 400.9), "\"R > 1\"", m);
    EXPECT_EQ(sql, QStringList({"SELECT ",
                                "M, ",
                                "S, ",
                                "X, ",
                                "Y, ",
                                "R, ",
                                "ABS(D) as Abs_Depth ",
                                " FROM ",
                                "T",
                                "WHERE",
                                "   (X >= 100)",
                                "     AND",
                                "   (X <= 201)",
                                "     AND",
                                "   (Y >= 300)",
                                "     AND",
                                "   (Y <= 401)",
                                "    AND",
                                "  (",
                                "   R > 1",
                                "  )",
                                "ORDER BY M,ABS(D),S"}));
    // The bounds are 12.5 * (1 - 0.000001) = 12.4999875 and 12.5 * (1 + 0.000001) = 12.5000125,
    // since an exact comparison of floating point depths could miss rows.
    ds.GenrateSQL_Widths(src.get(), sql, "7", 12.5, m);
    EXPECT_EQ(sql,
              QStringList({"SELECT ", "S", "FROM ", "T", "WHERE ", "(ABS(D) >= 12.4999875) AND (ABS(D) <= 12.5000125)",
                           "AND ", "M = :MODELID", "ORDER BY S"}));
    // The model id does not appear in the statement; it travels as the value of MODELID in
    // SQLParams, which must hold only this one entry.
    ASSERT_EQ(ds.SQLParams.size(), 1u);
    EXPECT_EQ(ds.SQLParams[0].second.toString(), "7");
}

} // namespace tdvreadtest
