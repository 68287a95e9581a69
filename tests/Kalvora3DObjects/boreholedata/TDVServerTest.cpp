// The 2D model fixture in Firebird and PostgreSQL, on private servers the
// test run starts: the cells of the geophysics schema, the cells of the
// user table with their top-row groups, heights and widths are the same as
// in SQLite (heights and widths, which Oracle sources do not read, on
// Firebird). PostgreSQL runs the Oracle form of the statements.
#include "TDVFixture.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetTDV.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "PgTestSource.h"
#include "kvSqlConnection.h"
#include "kvTestServers.h"
#include "qmTypes.h"

#include "TestAnswers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tdvservertest {

// Loads the same cells into SQLite, Firebird and PostgreSQL and checks that the dataset reads the
// same content from them. ReadAll turns what it gets from a pair of sources, one with the
// geophysics schema and one with the user table, into a list of text lines. The SQLite list is
// checked first and then serves as the reference for the two servers. Sources must be registered
// with the manager before ReadAll is called, because the datasets find them by name.
class TDVServers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The extent has to be the one of the SQLite tests, as it decides which models and cells
        // are read and so the counts of 10 and 6 below.
        ProjectSettings()->SceneExtent() =
            TqmExtent(tdvfixture::MinX, tdvfixture::MaxX, tdvfixture::MinY, tdvfixture::MaxY);
        SetKalvoraSourceManager(&sources);
    }
    void TearDown() override
    {
        // Clears the global pointer while the manager, a member of this fixture, still exists.
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Cells of the geophysics schema, and the user table's cells, groups,
    // heights and widths, as text.
    QStringList ReadAll(const QString &AGerda, const QString &ATables)
    {
        // The checks in this method are EXPECT with a null test after them, because the ASSERT
        // macros return without a value and cannot be used in a method that returns a list.
        QStringList out;
        TekKvDatasetTDV g;
        g.SetDatasetName("Cells");
        g.SetSourceName(AGerda);
        std::unique_ptr<TDataSet> rows = g.GetData();
        EXPECT_TRUE(rows) << answers.Texts.join('\n').toStdString();
        if (rows)
            for (rows->First(); !rows->Eof(); rows->Next())
                out << QStringLiteral("cell %1 %2 %3")
                           .arg(rows->FieldByName("MODEL").AsInteger())
                           .arg(rows->FieldByName("CELL").AsInteger())
                           .arg(rows->FieldByName("RHO").AsFloat());
        // Cells of one model and distance come in any order.
        out.sort();
        // These lines are added after the sort and keep the order of the query. Model, absolute
        // depth and distance order the table's rows without ties, so a different order on a server
        // would show as a difference.
        TekKvDatasetTDV t;
        t.SetDatasetName("Table");
        t.SetSourceName(ATables);
        auto &M = *t.DatasetTDVFieldInfo();
        M.FieldNameTable = "tdvtab";
        M.FieldNameID = "mid";
        M.FieldNameDistance = "dist";
        M.FieldNameX = "x";
        M.FieldNameY = "y";
        M.FieldNameZ = "z";
        M.FieldNameValue = "rho";
        M.FieldNameDepth = "depth";
        rows = t.GetData();
        EXPECT_TRUE(rows) << answers.Texts.join('\n').toStdString();
        if (rows)
            for (rows->First(); !rows->Eof(); rows->Next())
                out << QStringLiteral("tab %1 %2 %3")
                           .arg(rows->FieldByName("MID").AsString())
                           .arg(rows->FieldByName("DIST").AsFloat())
                           .arg(rows->FieldByName("Abs_Depth").AsFloat());
        // c receives the deepest depth and ends up in the group lines: "group A 2 15" means model
        // A, two top-row positions, deepest cell at 15.
        double a = 0, b = 0, c = 0;
        if (std::unique_ptr<TekTDVGroups> groups = t.GetData_Points_Grouped(a, b, c))
            for (const auto &[k, v] : *groups)
                out << QStringLiteral("group %1 %2 %3").arg(k).arg(v->Count()).arg(c);
        // A source that does not support heights or widths returns null and adds no line, so its
        // list is shorter than the reference by these two lines.
        if (std::unique_ptr<TDataSet> h = t.GetData_Heigths("A"))
            out << QStringLiteral("heights %1").arg(h->RecordCount());
        // 5.005 has no exact binary form, so finding its single cell checks the depth tolerance on
        // the engine in use.
        if (std::unique_ptr<TDataSet> w = t.GetData_Widths("A", 5.005))
            out << QStringLiteral("widths %1").arg(w->RecordCount());
        return out;
    }
    TekKalvoraSourceManager sources;
    kvtest::TAnswers answers;
};

TEST_F(TDVServers, SameCellsOnSqliteFirebirdAndPostgreSQL)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("tdv.sqlite");
    TSqlConnection lite;
    lite.SetDatabaseName(file);
    lite.Open();
    QString err;
    ASSERT_TRUE(tdvfixture::Load(lite.Database(), tdvfixture::Engine::SQLite, &err)) << err.toStdString();
    for (const auto &[name, sub] : {std::pair{"LiteGerda", TekKvSourceSubType::sstAccessGerda},
                                    std::pair{"LiteTables", TekKvSourceSubType::sstAccess}}) {
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName(name);
        access->SetSourceSubType(sub);
        access->SetSource(file);
        sources.Add(std::move(access));
    }
    const QStringList ref = ReadAll("LiteGerda", "LiteTables");
    // The reference is checked on its own first; otherwise lists that are empty or wrong in the
    // same way on all engines would compare as equal.
    ASSERT_EQ(ref.filter("cell ").size(), 10);
    ASSERT_EQ(ref.filter("tab ").size(), 6);
    ASSERT_TRUE(ref.contains("group A 2 15"));
    ASSERT_TRUE(ref.contains("widths 1"));

    // An empty name means that no database could be created. The test is then skipped, and since
    // the skip returns from the test body, PostgreSQL is not reached either.
    const QString fdb = kvtest::createFirebirdDatabase("tdv", &err);
    if (fdb.isEmpty())
        GTEST_SKIP() << "Firebird: " << err.toStdString();
    const kvtest::DbServer &fb = kvtest::firebirdServer();
    for (const auto &[name, sub] : {std::pair{"FB", TekKvSourceSubType::sstFirebirdGerda},
                                    std::pair{"FBTables", TekKvSourceSubType::sstFirebird}}) {
        auto s = std::make_unique<TekKvSourceFirebird>();
        s->SetSourceName(name);
        s->SetSourceSubType(sub);
        s->SetHostName(fb.Host);
        s->SetPort(fb.Port);
        s->SetDatabase(fdb);
        s->SetUserName(fb.User);
        s->SetPassword(fb.Password);
        // Both sources use one database, so only the first one in the list loads it; a second load
        // would fail on CREATE TABLE. The names are wrapped in QLatin1String because comparing two
        // const char pointers would compare addresses.
        if (QLatin1String(name) == QLatin1String("FB")) {
            s->SetOpen(true);
            ASSERT_TRUE(s->GetOpen());
            ASSERT_TRUE(tdvfixture::Load(s->SQLConnection()->Database(), tdvfixture::Engine::Firebird, &err))
                << err.toStdString();
        }
        sources.Add(std::move(s));
    }
    const QString pdb = kvtest::createPostgresDatabase("tdv", &err);
    if (pdb.isEmpty())
        GTEST_SKIP() << "PostgreSQL: " << err.toStdString();
    const kvtest::DbServer &pg = kvtest::postgresServer();
    for (const auto &[name, sub] :
         {std::pair{"PG", TekKvSourceSubType::sstOracleGerda}, std::pair{"PGTables", TekKvSourceSubType::sstOracle}}) {
        // The subtype chooses between the fixed schema and the column map, while the default
        // source type gives the Oracle form of the statements.
        auto psrc = std::make_unique<TPgTestSource>(sub);
        psrc->SetSourceName(name);
        TSqlConnection &pc = psrc->Conn;
        pc.SetDriverName("QPSQL");
        pc.SetHostName(pg.Host);
        pc.SetPort(pg.Port);
        pc.SetUserName(pg.User);
        pc.SetDatabaseName(pdb);
        // The test opens the connection itself because SetOpen of this source does nothing and
        // GetOpen only reports whether Conn is connected.
        pc.Open();
        if (QLatin1String(name) == QLatin1String("PG"))
            ASSERT_TRUE(tdvfixture::Load(pc.Database(), tdvfixture::Engine::PostgreSQL, &err)) << err.toStdString();
        sources.Add(std::move(psrc));
    }
    // The lists are joined so that a failure prints both contents in full as plain text.
    EXPECT_EQ(ReadAll("FB", "FBTables").join(" / ").toStdString(), ref.join(" / ").toStdString());
    // Heights and widths are read from Firebird but not from Oracle sources.
    QStringList refNoOracle = ref;
    // Works on a copy, and the other lines must still match exactly and in the same order.
    refNoOracle.removeIf([](const QString &l) { return l.startsWith("heights") || l.startsWith("widths"); });
    EXPECT_EQ(ReadAll("PG", "PGTables").join(" / ").toStdString(), refNoOracle.join(" / ").toStdString());
    // Asking the Oracle-type source for heights and widths must give null without reporting an
    // error.
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
}

} // namespace tdvservertest
