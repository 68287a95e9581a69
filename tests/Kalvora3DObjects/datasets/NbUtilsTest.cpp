// The portal catalogue's statements, run by SQLite on a small copy of the
// catalogue's tables: the extent filter (rounded outward, touching counts),
// the published filter, the grid type, the order of the rows, and quoting.
#include "kvNbUtils.h"
#include "qmTypes.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Opens a fresh in-memory database for each test, fills it with a few rows chosen for the filters,
// and runs the generated statements on it.
class NbCatalogue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The connection has a name, so it is not Qt's default one; every query has to be given Db
        // explicitly.
        Db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("nbcatalogue"));
        Db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(Db.open());
        // The statements run in order, tables before their rows. Grids have two sets of limits:
        // minx to maxy hold 0 to 1, outside the test box, while the portal columns hold 150 to 160
        // for g1 and g2, inside it. A grid is therefore found only if the filter uses the portal
        // columns. The log file's id is l'1, with the quote doubled for SQL, to try the quoting on
        // real data.
        const QStringList ddl = {
            "CREATE TABLE surveys (id TEXT, name TEXT, description TEXT, type TEXT)",
            "CREATE TABLE modelgroups (id TEXT, surveyid TEXT, name TEXT, description TEXT, type TEXT, epsg INT, "
            "ispublished BOOLEAN, version INT, nummodels INT, numlayers INT, minx REAL, maxx REAL, miny REAL, maxy "
            "REAL)",
            "CREATE TABLE gridtypes (id INT, name TEXT)",
            "CREATE TABLE gridmetadata (id TEXT, filename TEXT, name TEXT, description TEXT, ispublished BOOLEAN, "
            "epsg INT, gridtype INT, griddatatype INT, minx REAL, maxx REAL, miny REAL, maxy REAL, cellsizex REAL, "
            "cellsizey REAL, cellsizez REAL, minportalx REAL, maxportalx REAL, minportaly REAL, maxportaly REAL)",
            "CREATE TABLE boreholefiles (id TEXT, type TEXT, name TEXT, description TEXT, ispublished BOOLEAN, epsg "
            "INT, hasstratigraphy BOOLEAN, numwells INT, minx REAL, maxx REAL, miny REAL, maxy REAL)",
            "CREATE TABLE logfiles (id TEXT, type TEXT, name TEXT, description TEXT, ispublished BOOLEAN, epsg INT, "
            "numlogs INT, minx REAL, maxx REAL, miny REAL, maxy REAL)",
            "CREATE TABLE logs (id TEXT, logfileid TEXT)",
            "CREATE TABLE logvalues (logid TEXT, name TEXT)",
            "INSERT INTO surveys VALUES ('s1','Ribe','TEM survey','TEM')",
            // Inside, touching the rounded box at its west edge, outside, unpublished.
            "INSERT INTO modelgroups VALUES ('m1','s1','b-inside','','TEM',25832,1,1,10,5,100,200,100,200)",
            "INSERT INTO modelgroups VALUES ('m2','s1','a-touching','','TEM',25832,1,1,10,5,50,99,100,200)",
            "INSERT INTO modelgroups VALUES ('m3','s1','c-outside','','TEM',25832,1,1,10,5,50,98.9,100,200)",
            "INSERT INTO modelgroups VALUES ('m4','s1','d-draft','','TEM',25832,0,1,10,5,100,200,100,200)",
            "INSERT INTO gridtypes VALUES (1,'2D'), (2,'3D')",
            "INSERT INTO gridmetadata VALUES ('g1','a.grd','top','',1,25832,1,0,0,1,0,1,1,1,0,150,160,150,160)",
            "INSERT INTO gridmetadata VALUES ('g2','b.grd3','voxels','',1,25832,2,0,0,1,0,1,1,1,1,150,160,150,160)",
            "INSERT INTO gridmetadata VALUES ('g3','c.grd','far','',1,25832,1,0,0,1,0,1,1,1,0,900,960,900,960)",
            "INSERT INTO boreholefiles VALUES ('w1','W','wells','',1,25832,1,3,100,200,100,200)",
            "INSERT INTO boreholefiles VALUES ('w2','W','no strat','',1,25832,0,3,100,200,100,200)",
            "INSERT INTO boreholefiles VALUES ('w3','W','hidden','',0,25832,1,3,100,200,100,200)",
            "INSERT INTO logfiles VALUES ('l''1','L','logs','',1,25832,2,100,200,100,200)",
            "INSERT INTO logs VALUES ('a','l''1'), ('b','l''1'), ('c','other')",
            "INSERT INTO logvalues VALUES ('a','Rho'), ('a','Gamma'), ('b','Rho'), ('c','Sonic')",
        };
        for (const QString &s : ddl) {
            QSqlQuery q(Db);
            // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on
            // half-filled tables.
            ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }
    void TearDown() override
    {
        Db.close();
        // Qt wants no QSqlDatabase copy or query left on a connection when it is removed, so the
        // member is emptied first. Closing also discards the in-memory tables.
        Db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("nbcatalogue"));
    }
    // The values of one column of the statement's rows, in their order.
    QStringList Column(const QString &ASql, const QString &AColumn)
    {
        QStringList out;
        QSqlQuery q(Db);
        if (!q.exec(ASql)) {
            // ADD_FAILURE is used because the ASSERT macros cannot return from a function that has
            // a result. The caller gets an empty list and goes on to the next case.
            ADD_FAILURE() << ASql.toStdString() << ": " << q.lastError().text().toStdString();
            return out;
        }
        // A query starts before its first row, so next() has to come before the first value()
        // call.
        while (q.next())
            out << q.value(AColumn).toString();
        return out;
    }

    QSqlDatabase Db;
};

} // namespace

TEST_F(NbCatalogue, ListsFilterByTheOutwardRoundedExtentAndByPublication)
{
    // The box 99.2 .. 210.7 rounds out to 99 .. 211: an item ending at 99 touches it.
    const TqmExtent e(99.2, 210.7, 99.5, 300);
    // The column names are arguments, which lets the same filter work on the plain limits or on
    // the portal limits.
    const QString mn = QStringLiteral("minx"), mx = QStringLiteral("maxx"), ny = QStringLiteral("miny"),
                  xy = QStringLiteral("maxy");
    struct Case
    {
        const char *Name;
        QString Sql;
        QString Column;
        QStringList Rows;
    };
    // Rows are compared as ordered lists, so each case also checks the sorting: a-touching was
    // inserted after b-inside but comes first. Item m3 ends at 98.9, below the rounded 99, and
    // drops out. "Ribe" appears three times because there is one row per published model group
    // (m1, m2, m3), and a null extent turns the filter off even when it is asked for. Grid type 0
    // means all types. "Rho" occurs in two logs of the file but is listed once, and "Sonic"
    // belongs to another file.
    const Case cases[] = {
        {"surveys, filtered, published only",
         TKalvoraNbUtils::SurveyDatasetSQL(true, &e, mn, mx, ny, xy, false),
         "name",
         {"a-touching", "b-inside"}},
        {"surveys, filtered, unpublished allowed",
         TKalvoraNbUtils::SurveyDatasetSQL(true, &e, mn, mx, ny, xy, true),
         "name",
         {"a-touching", "b-inside", "d-draft"}},
        {"surveys, filter off",
         TKalvoraNbUtils::SurveyDatasetSQL(false, &e, mn, mx, ny, xy, true),
         "name",
         {"a-touching", "b-inside", "c-outside", "d-draft"}},
        {"surveys, no extent given",
         TKalvoraNbUtils::SurveyDatasetSQL(true, nullptr, mn, mx, ny, xy, false),
         "sname",
         {"Ribe", "Ribe", "Ribe"}},
        {"2D grids in portal coordinates",
         TKalvoraNbUtils::GridDatasetSQL(true, &e, "minportalx", "maxportalx", "minportaly", "maxportaly", 1, false),
         "name",
         {"top"}},
        {"every grid type",
         TKalvoraNbUtils::GridDatasetSQL(false, nullptr, mn, mx, ny, xy, 0, false),
         "gtname",
         {"2D", "2D", "3D"}},
        {"wells with stratigraphy",
         TKalvoraNbUtils::WellDatasetSQL(true, &e, mn, mx, ny, xy, true, false),
         "name",
         {"wells"}},
        {"every published well file",
         TKalvoraNbUtils::WellDatasetSQL(false, nullptr, mn, mx, ny, xy, false, false),
         "name",
         {"wells", "no strat"}},
        {"log files", TKalvoraNbUtils::LogsDatasetSQL(true, &e, mn, mx, ny, xy, false), "numlogs", {"2"}},
        {"log names of a quoted id", TKalvoraNbUtils::LogNamesSQL("l'1"), "name", {"Gamma", "Rho"}},
        {"extent of one item",
         TKalvoraNbUtils::SourceExtentSQL("w2", "boreholefiles", mn, mx, ny, xy),
         "MAXX",
         {"200"}},
    };
    // EXPECT lets the remaining cases run after a mismatch, and the message shows the case name
    // with its statement.
    for (const Case &c : cases)
        EXPECT_EQ(Column(c.Sql, c.Column), c.Rows) << c.Name << ": " << c.Sql.toStdString();
}

TEST(NbCatalogueTexts, ExtentConditionAndFixedStatements)
{
    // Minima round down and maxima round up, also below zero: -10.5 becomes -11 (cutting off the
    // decimals would give -10 and shrink the box), 20.1 becomes 21, 5.9 becomes 5, and the whole
    // number 6.0 stays 6. The comparisons include equality, which is what makes touching count.
    EXPECT_EQ(TKalvoraNbUtils::ExtentSQL("M", "minx", "maxx", "miny", "maxy", TqmExtent(-10.5, 20.1, 5.9, 6.0)),
              QStringLiteral("((M.minx <= 21) AND (M.maxx >= -11) AND (M.maxy >= 5) AND (M.miny <= 6))"));
    // Compared as text because the table sits in a "meta" schema that the small SQLite copy does
    // not have.
    EXPECT_EQ(TKalvoraNbUtils::PortalEpsgSQL(), QStringLiteral("SELECT p.epsg FROM meta.portalinfo p LIMIT 1"));
    // A quote in an identifier cannot end the literal.
    const QString sql = TKalvoraNbUtils::SourceExtentSQL("x' OR '1'='1", "pointfiles", "minx", "maxx", "miny", "maxy");
    // Each quote in the id is doubled, so x' OR '1'='1 stays one literal and the condition
    // compares with that whole text.
    EXPECT_TRUE(sql.endsWith(QStringLiteral("WHERE id = 'x'' OR ''1''=''1'"))) << sql.toStdString();
    // With the extent filter off and unpublished items allowed there is no condition left, so the
    // WHERE word itself must go too.
    EXPECT_FALSE(
        TKalvoraNbUtils::PointDatasetSQL(false, nullptr, "a", "b", "c", "d", true).contains(QStringLiteral("WHERE")));
}
