// Water chemistry read from the water-chemistry tables in SQLite through an
// Access-type source (the Access text runs through the rewriter), checked
// against the same rows that the sqlite3 program gives for a plain query: the
// analyses of a parameter in the extent, the date window that takes the
// whole last day, descending sample order, wells without a position left
// out, the parameter list, a bound parameter code, a refused condition, the
// project keys and the statement's text.
#include "dataset/kvDataSet.h"
#include "kvDatasetChem5.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "qmTypes.h"

#include "TestAnswers.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace chem5readtest {

// Broken numbers on purpose: the query widens them outward to whole ones, here 500 to 1501 and
// 1500 to 2501, which are the bounds the plain query uses.
const TqmExtent TestExtent(500.5, 1500.5, 1500.5, 2500.5);

// Stops at the first statement that fails and gives its text with the driver's error.
bool LoadFixture(QSqlDatabase ADb, QString *AError)
{
    // W2 has no Z, W3 no X, and W4 lies outside the extent. Screen number 1 occurs in each well,
    // so a join on the screen alone would mix wells. The analyses are derived from the samples:
    // sample 3 gets a NO3 row with id 30 and value 4.5, and a Cl row with id 31 and value 6.
    const QStringList sql = {
        "CREATE TABLE WELLS (WELLID VARCHAR(10), X REAL, Y REAL, Z REAL)",
        "CREATE TABLE SCREENS (SCREENID INTEGER, WELLID VARCHAR(10), TOP REAL, BOTTOM REAL)",
        "CREATE TABLE WATERSAMPLES (SAMPLEID INTEGER, SCREENID INTEGER, WELLID VARCHAR(10), DATE DATETIME)",
        "CREATE TABLE WATERANALYSES (WELLID VARCHAR(10), SCREENID INTEGER, SAMPLEID INTEGER, PARAMETER VARCHAR(10), "
        "METHOD VARCHAR(10), ID INTEGER, VALUE REAL, UNIT VARCHAR(10))",
        "CREATE TABLE PARAMETERCODE (PARAMETER VARCHAR(10), DESCRIPTION VARCHAR(40))",
        "INSERT INTO WELLS VALUES ('W1', 1000, 2000, 10), ('W2', 1100, 2100, NULL), ('W3', NULL, 2000, 5), "
        "('W4', 9000, 2000, 1)",
        "INSERT INTO SCREENS VALUES (1, 'W1', 5, 6), (2, 'W1', 8, 9), (1, 'W2', 3, 4), (1, 'W3', 1, 2), (1, 'W4', 1, "
        "2)",
        "INSERT INTO WATERSAMPLES VALUES (1, 1, 'W1', '2020-03-01 10:00:00'), (2, 1, 'W1', '2020-03-05 14:30:00'), "
        "(3, 1, 'W1', '2020-03-06 00:00:00'), (4, 2, 'W1', '2020-03-02 00:00:00'), "
        "(5, 1, 'W2', '2020-02-01 09:00:00'), (6, 1, 'W3', '2020-03-02 00:00:00'), (7, 1, 'W4', '2020-03-02 00:00:00')",
        "INSERT INTO WATERANALYSES SELECT WELLID, SCREENID, SAMPLEID, 'NO3', 'M1', SAMPLEID * 10, SAMPLEID * 1.5, "
        "'mg/l' FROM WATERSAMPLES",
        "INSERT INTO WATERANALYSES SELECT WELLID, SCREENID, SAMPLEID, 'Cl', 'M2', SAMPLEID * 10 + 1, SAMPLEID * 2, "
        "'mg/l' FROM WATERSAMPLES",
        "INSERT INTO WATERANALYSES VALUES ('W1', 2, 4, 'Fe', 'M3', 99, 0.1, 'mg/l')",
        "INSERT INTO PARAMETERCODE VALUES ('SO4', 'Sulphate'), ('CL', 'Chloride'), ('NO3', 'Nitrate')",
    };
    // The statements run one at a time, as SQLite's driver takes one per call. No transaction is
    // opened, so each is committed at once and the separate sqlite3 process can read the rows.
    QSqlQuery q(ADb);
    for (const QString &s : sql)
        if (!q.exec(s)) {
            *AError = s + ": " + q.lastError().text();
            return false;
        }
    return true;
}

// The rows the sqlite3 program gives, "WELLID|SAMPLEID" per line.
QStringList Sqlite3Rows(const QString &AFile, const QString &AWhere, const QString &AOrder)
{
    // The same joins and order written out by hand, with the well included wherever a screen or
    // sample is matched.
    const QString sql = "SELECT WELLS.WELLID, WATERSAMPLES.SAMPLEID FROM WELLS, SCREENS, WATERSAMPLES, WATERANALYSES "
                        "WHERE WELLS.WELLID = SCREENS.WELLID AND SCREENS.SCREENID = WATERSAMPLES.SCREENID AND "
                        "SCREENS.WELLID = WATERSAMPLES.WELLID AND WATERSAMPLES.SAMPLEID = WATERANALYSES.SAMPLEID "
                        "AND WATERANALYSES.WELLID = WELLS.WELLID AND WATERSAMPLES.SCREENID = WATERANALYSES.SCREENID "
                        "AND WELLS.X BETWEEN 500 AND 1501 AND WELLS.Y BETWEEN 1500 AND 2501 AND "
                        + AWhere + " ORDER BY WELLS.WELLID, SCREENS.SCREENID, WATERSAMPLES.DATE " + AOrder + ";";
    QProcess p;
    // The arguments go as a list without a shell, so the quotes in the statement need no escaping.
    p.start("sqlite3", {AFile, sql});
    // Also false if the program can't be started. The returned text then makes the comparison fail
    // visibly, where an empty list could be taken for a query without rows.
    if (!p.waitForFinished(20000))
        return {"sqlite3 did not finish"};
    // The program ends each row with a line break; skipping empty parts drops the piece after the
    // last one.
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QStringList RowsOf(TDataSet *ARows)
{
    QStringList out;
    // Goes back to the first row, so the result doesn't depend on where the data set stood.
    for (ARows->First(); !ARows->Eof(); ARows->Next())
        out << ARows->FieldByName("WELLID").AsString() + "|" + ARows->FieldByName("SAMPLEID").AsString();
    return out;
}

class Chem5Sqlite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The calls that are given no extent have to take it from here; it is what keeps W4 out.
        ProjectSettings()->SceneExtent() = TestExtent;
        file = dir.filePath("chem.sqlite");
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        // If the tables can't be filled, the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(LoadFixture(conn.Database(), &err)) << err.toStdString();
        SetKalvoraSourceManager(&sources);
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName("Chem");
        access->SetSourceSubType(TekKvSourceSubType::sstAccessChem5);
        access->SetSource(file);
        // The manager takes over the source, so its fields are set before this move. The dataset
        // finds it again by the name "Chem".
        sources.Add(std::move(access));
        ds.SetDatasetName("Nitrate");
        ds.SetSourceName("Chem");
        ds.Parameter = "NO3";
    }
    void TearDown() override
    {
        // The global pointer is cleared while the source manager, a member of this fixture, still
        // exists.
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Declared first and so destroyed last: the folder is removed after the connection to the file
    // in it is gone.
    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKvDatasetChem5 ds;
    kvtest::TAnswers answers;
};

TEST_F(Chem5Sqlite, AnalysesEqualWhatSqlite3Gives)
{
    // Each expected list is checked twice, against the dataset and against sqlite3, so a wrong
    // list can't pass by agreeing with the dataset alone.
    struct Case
    {
        const char *Name;
        bool UseDates, Ascending;
        QString Where;
        // Descending order turns the dates within a screen only. For W1 that gives 3, 2, 1 from
        // screen 1 and then 4 from screen 2, although sample 4 is older than 3 and 2.
        QStringList Expected;
    };
    const Case cases[] = {
        {"all dates", false, true, "WATERANALYSES.PARAMETER = 'NO3'", {"W1|1", "W1|2", "W1|3", "W1|4", "W2|5"}},
        // The sample in the afternoon of the last day is inside, the next midnight is not.
        {"1 to 5 March",
         true,
         true,
         "WATERANALYSES.PARAMETER = 'NO3' AND WATERSAMPLES.DATE >= '2020-03-01' AND WATERSAMPLES.DATE < '2020-03-06'",
         {"W1|1", "W1|2", "W1|4"}},
        {"newest first", false, false, "WATERANALYSES.PARAMETER = 'NO3'", {"W1|3", "W1|2", "W1|1", "W1|4", "W2|5"}},
    };
    for (const Case &c : cases) {
        ds.UseDates = c.UseDates;
        ds.BeginDate = QDateTime(QDate(2020, 3, 1), QTime(0, 0));
        // Midnight at the start of 5 March, yet the sample of 14:30 that day must come back: the
        // window runs up to the next midnight.
        ds.EndDate = QDateTime(QDate(2020, 3, 5), QTime(0, 0));
        std::unique_ptr<TDataSet> rows = ds.GetData(c.Ascending);
        ASSERT_TRUE(rows) << c.Name << answers.Texts.join('\n').toStdString();
        EXPECT_EQ(RowsOf(rows.get()), c.Expected) << c.Name;
        EXPECT_EQ(Sqlite3Rows(file, c.Where, c.Ascending ? "ASC" : "DESC"), c.Expected) << c.Name << " (sqlite3)";
    }
    // Still 5 after the second case gave three rows, so later reads don't overwrite the count.
    EXPECT_EQ(ds.AnalysesCount, 5) << "counted by the first read";
    // The first 34 characters end right after "Extent=", so the figures of the extent are left out
    // of the comparison.
    EXPECT_EQ(ds.GetInfoString().left(34), "Analyses=5;Param=NO3;Desc=;Extent=");
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
}

TEST_F(Chem5Sqlite, WellPointsParametersAndBoundCode)
{
    std::unique_ptr<TqmCoords> points = ds.GetData_Points();
    ASSERT_TRUE(points);
    // One point per well and not per analysis: W1 has four nitrate analyses but gives a single
    // point.
    ASSERT_EQ(points->Count(), 2);
    EXPECT_EQ((*points)[0]->IDStr(), "W1");
    EXPECT_EQ((*points)[1]->IDStr(), "W2");
    EXPECT_EQ((*points)[1]->Elevation(), 0) << "a null Z";
    // W3 has no X: never a point at 0,0, also in an extent around its Y only.
    std::unique_ptr<TDataSet> all = ds.GetData(TqmExtent(-10, 10, 1990, 2010), "NO3", {}, {}, false, true, "");
    ASSERT_TRUE(all);
    // The X range from -10 to 10 holds 0, so W3 would turn up here if its null X were read as 0.
    EXPECT_EQ(ds.GetWellPoints(all.get())->Count(), 0);

    QStringList codes, descriptions;
    // The analyses spell chloride "Cl" and the code table "CL". They have to match without regard
    // to case, and the table's spelling is the one returned.
    ds.GetData_Params(codes, descriptions);
    EXPECT_EQ(codes, QStringList({"CL", "NO3"})) << "SO4 is unused, Fe has no description row";
    EXPECT_EQ(descriptions, QStringList({"Chloride", "Nitrate"}));

    std::unique_ptr<TDataSet> rows = ds.GetData(TestExtent, "NO3' OR '1'='1", {}, {}, false, true, "");
    ASSERT_TRUE(rows);
    // The whole text, quotes included, is bound as one value. No analysis has such a parameter, so
    // there are no rows; as part of the statement it would have let the others in.
    EXPECT_EQ(rows->RecordCount(), 0);
    QStringList fields;
    ds.GetFieldNames(fields);
    EXPECT_TRUE(fields.contains("SAMPLEID", Qt::CaseInsensitive));
    EXPECT_EQ(fields.size(), 14);
}

TEST_F(Chem5Sqlite, CraftedConditionIsRefused)
{
    ds.SQLWhere = "\"1=1; DROP TABLE WELLS\"";
    // A refused condition gives null and a message, unlike a query that finds nothing, which gives
    // an empty data set.
    EXPECT_EQ(ds.GetData(true), nullptr);
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_TRUE(answers.Texts[0].startsWith("Error reading dataset: Nitrate")) << answers.Texts[0].toStdString();
    // Counted over the test's own connection: all four wells must still be there.
    QSqlQuery q(conn.Database());
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM WELLS") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 4);
}

// Works on a dataset alone, without a database or source, since saving, loading and building the
// text need neither.
TEST(Chem5Dataset, ProjectKeysAndText)
{
    TekKvDatasetChem5 ds;
    EXPECT_EQ(ds.BeginDate.date(), QDate(1800, 1, 1));
    ds.Parameter = "NO3";
    ds.Description = "Nitrate";
    // Noon is half a day in the stored day count, so the time of day has to survive the round trip
    // too.
    ds.BeginDate = QDateTime(QDate(2001, 2, 3), QTime(12, 0));
    ds.EndDate = QDateTime(QDate(2004, 5, 6), QTime(0, 0));
    ds.UseDates = true;
    ds.AnalysesCount = 12;
    QDomDocument doc;
    QDomElement root = doc.createElement("Dataset");
    doc.appendChild(root);
    ds.SaveXML(doc, root);
    // Dates are stored as days with eight decimals; 6 May 2004 at midnight is day 38113.
    EXPECT_EQ(root.firstChildElement("EndDate").text(), "38113.00000000");
    TekKvDatasetChem5 r;
    r.LoadXML(doc, root, '.');
    EXPECT_EQ(r.BeginDate, ds.BeginDate);
    EXPECT_EQ(r.EndDate, ds.EndDate);
    EXPECT_TRUE(r.UseDates);
    EXPECT_EQ(r.Description, "Nitrate");
    EXPECT_EQ(r.AnalysesCount, 12);

    QStringList sql;
    ds.GenerateSQL(sql, TqmExtent(100.7, 200.2, 300.3, 400.9), "NO3", ds.BeginDate, ds.EndDate, true, false, "");
    // The text is compared from the line after this condition on, which leaves the field list and
    // the joins out of it.
    const int p = int(sql.indexOf("  (WATERANALYSES.PARAMETER = :PARAMETER)"));
    // A missing line gives -1, and the comparison below would then start at the top of the
    // statement, so the test ends here instead.
    ASSERT_GT(p, 0);
    // Dates are written month first and without their time: noon on 3 February becomes the whole
    // day, and the end of 6 May becomes "before 7 May". The extent is widened to whole numbers,
    // 100.7 down to 100 and 200.2 up to 201. Descending order changes the date term alone.
    EXPECT_EQ(sql.mid(p + 1),
              QStringList({"    AND", "  (WATERSAMPLES.DATE >= #2/3/2001#)", "    AND",
                           "  (WATERSAMPLES.DATE < #5/7/2004#)", "    AND", "  (WELLS.X >= 100)", "    AND",
                           "  (WELLS.X <= 201)", "    AND", "  (WELLS.Y >= 300)", "    AND", "  (WELLS.Y <= 401)",
                           "ORDER BY WELLS.WELLID ASC, SCREENS.SCREENID ASC, WATERSAMPLES.DATE DESC"}));
    // Filled into the list that still holds the earlier statement, so the 21 lines counted below
    // also show that the old ones are gone.
    ds.GenerateSQL_FirstRow(sql);
    EXPECT_EQ(sql.first(), "SELECT TOP 1 ");
    // Ends with the last join: the first-row statement has no parameter, date or extent condition
    // and no sort order.
    EXPECT_EQ(sql.last(), "  (WATERANALYSES.WELLID = WELLS.WELLID)");
    EXPECT_EQ(sql.size(), 1 + 7 + 13);
}

} // namespace chem5readtest
