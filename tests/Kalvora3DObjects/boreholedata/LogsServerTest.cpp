// The log fixture in Firebird and PostgreSQL, on private servers the test
// run starts: each log selection gives the same rows as in SQLite (and as the
// fixture's rows give), also when the dataset numbers take several
// statements; the log type list and the positions agree; the rows of a user
// table agree. PostgreSQL runs the Oracle form of the statements.
#include "LogsFixture.h"

#include "dataset/kvDataSet.h"
#include "kvDatasetLogs.h"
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

namespace logsservertest {

// Column 5 is the value, whose name differs between selections. Sorting takes the engines' own
// text ordering out of the comparison.
QStringList RowsOf(TDataSet *ARows)
{
    QStringList rows;
    for (ARows->First(); !ARows->Eof(); ARows->Next())
        rows << logsfixture::RowText(ARows->FieldByName("BOREHOLENO").AsString(),
                                     ARows->FieldByName("DATASET").AsString(), ARows->FieldByName("X").AsFloat(),
                                     ARows->FieldByName("Y").AsFloat(), ARows->FieldByName("Z").AsFloat(),
                                     ARows->AsFloat(5));
    rows.sort();
    return rows;
}

// Reads the same fixture through differing sources and compares the results as text. The sources
// live in the test object, while the data sets are made anew for each read, so nothing carries
// over from one engine to the next.
class LogsServers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The servers are read with the same extent as SQLite, which is also the one ExpectedRows
        // has built in.
        ProjectSettings()->SceneExtent() =
            TqmExtent(logsfixture::MinX, logsfixture::MaxX, logsfixture::MinY, logsfixture::MaxY);
        SetKalvoraSourceManager(&sources);
    }
    void TearDown() override
    {
        // The manager is a member of this object, so the global pointer to it has to go before the
        // object does.
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Sorted texts of one engine's reads. A read that gives no data leaves its list empty, so a
    // failure shows up as a difference from the reference and not as a null access.
    struct TResult
    {
        QStringList Gamma, Res, Types, Points, Table;
    };
    // Runs the same reads for whichever sources are named, first on the geophysics and borehole
    // tables and then on the user table. It checks nothing itself; the caller compares the result.
    TResult ReadAll(const QString &AGerda, const QString &AJupiter, const QString &ATables)
    {
        TResult r;
        TekKvDatasetLogs ds;
        ds.SetDatasetName("Logs");
        ds.SetSourceName(AGerda);
        ds.JupiterSourceName = AJupiter;
        std::unique_ptr<TDataSet> g = ds.GetData_Gerda(ds.GetExtent(), "GR", "gamma", AJupiter, "");
        if (g)
            r.Gamma = RowsOf(g.get());
        // The type is in lower case on purpose: engines differ in how they compare text, and the
        // rows must still equal those expected for RES.
        std::unique_ptr<TDataSet> s = ds.GetData_Gerda(ds.GetExtent(), "res", "", AJupiter, "");
        if (s)
            r.Res = RowsOf(s.get());
        ds.GetLogTypeList(r.Types, AJupiter, ds.GetExtent());
        r.Types.sort();
        // The reads above got their selection as arguments; the positions are asked for with this
        // entry in the list.
        ds.GerdaLogInfos().AddNew("GR", "gamma");
        // Points may be null, which leaves the list empty. The numbers are trimmed, so padding of
        // the stored text cannot make engines differ.
        if (std::unique_ptr<TqmCoords> p = ds.GetData_Points())
            for (int i = 0; i < p->Count(); ++i)
                r.Points << (*p)[i]->IDStr().trimmed();
        r.Points.sort();

        TekKvDatasetLogs t;
        t.SetDatasetName("Table");
        t.SetSourceName(ATables);
        // The tables were created with unquoted names, which PostgreSQL folds to lower case and
        // Firebird to upper case, so one spelling here has to work for all engines.
        t.From = "logtab";
        t.FieldNameX = "x";
        t.FieldNameY = "y";
        t.FieldNameZ = "z";
        t.FieldNameID = "id";
        t.Fields = "gr";
        // The depth is written in default format and GR with two decimals, so T1 at depth 1 gives
        // "T1|1|11.00".
        if (std::unique_ptr<TekDataSetList> list = t.GetData())
            for (const auto &d : *list)
                for (d->First(); !d->Eof(); d->Next())
                    r.Table << d->FieldByName("ID").AsString() + "|" + QString::number(d->FieldByName("Z").AsFloat())
                                   + "|" + QString::number(d->FieldByName("GR").AsFloat(), 'f', 2);
        r.Table.sort();
        return r;
    }
    // Registers one source on the test server. Called three times with the same database, it gives
    // the geophysics, borehole and table roles separate sources over shared tables.
    void AddFirebird(const QString &AName, TekKvSourceSubType ASub, const QString &ADb)
    {
        const kvtest::DbServer &fb = kvtest::firebirdServer();
        auto s = std::make_unique<TekKvSourceFirebird>();
        s->SetSourceName(AName);
        s->SetSourceSubType(ASub);
        s->SetHostName(fb.Host);
        s->SetPort(fb.Port);
        s->SetDatabase(ADb);
        s->SetUserName(fb.User);
        s->SetPassword(fb.Password);
        sources.Add(std::move(s));
    }
    TekKalvoraSourceManager sources;
    kvtest::TAnswers answers;
};

// SQLite is read first and checked against the fixture; its result then serves as the reference
// for both servers.
TEST_F(LogsServers, SameLogsOnSqliteFirebirdAndPostgreSQL)
{
    // With 700 extras, GR and gamma give 15 + 700 = 715 rows, since each extra dataset adds one
    // sample to the log of 101.5.
    const int extra = 700; // two statements' worth of dataset numbers
    QTemporaryDir dir;
    const QString file = dir.filePath("logs.sqlite");
    TSqlConnection lite;
    lite.SetDatabaseName(file);
    lite.Open();
    QString err;
    ASSERT_TRUE(logsfixture::Load(lite.Database(), logsfixture::Engine::SQLite, extra, &err)) << err.toStdString();
    for (const auto &[name, sub] : {std::pair{"LiteGerda", TekKvSourceSubType::sstAccessGerda},
                                    std::pair{"LiteJupiter", TekKvSourceSubType::sstAccessJupiter},
                                    std::pair{"LiteTables", TekKvSourceSubType::sstAccess}}) {
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName(name);
        access->SetSourceSubType(sub);
        access->SetSource(file);
        sources.Add(std::move(access));
    }
    const TResult ref = ReadAll("LiteGerda", "LiteJupiter", "LiteTables");
    // These are ASSERTs because a wrong reference would make each later comparison meaningless.
    ASSERT_EQ(ref.Gamma, logsfixture::ExpectedRows("GR", "gamma", extra));
    ASSERT_EQ(ref.Res, logsfixture::ExpectedRows("RES", "", extra));
    ASSERT_EQ(ref.Types, QStringList({"GR", "RES"}));
    ASSERT_EQ(ref.Points, QStringList({"101.1", "101.2", "101.5"}));
    // Three rows of T1 and three of T2; T3 lies outside the extent.
    ASSERT_EQ(ref.Table.size(), 6);

    const QString fdb = kvtest::createFirebirdDatabase("logs", &err);
    // An empty name means no database could be made. The skip ends the test here, after the SQLite
    // checks but before anything on PostgreSQL.
    if (fdb.isEmpty())
        GTEST_SKIP() << "Firebird: " << err.toStdString();
    AddFirebird("FB", TekKvSourceSubType::sstFirebirdGerda, fdb);
    AddFirebird("FBJupiter", TekKvSourceSubType::sstFirebirdJupiter, fdb);
    AddFirebird("FBTables", TekKvSourceSubType::sstFirebird, fdb);
    // The cast reaches the Firebird class, whose connection Load needs; the source must be open
    // before that connection is used.
    auto *fsrc = dynamic_cast<TekKvSourceFirebird *>(sources.GetSource_Name("FB"));
    fsrc->SetOpen(true);
    ASSERT_TRUE(fsrc->GetOpen());
    // Loaded once, through the first source; the other two Firebird sources read the committed
    // tables.
    ASSERT_TRUE(logsfixture::Load(fsrc->SQLConnection()->Database(), logsfixture::Engine::Firebird, extra, &err))
        << err.toStdString();

    const QString pdb = kvtest::createPostgresDatabase("logs", &err);
    // A skip at this point ends the test before the comparison loop, for Firebird as well.
    if (pdb.isEmpty())
        GTEST_SKIP() << "PostgreSQL: " << err.toStdString();
    const kvtest::DbServer &pg = kvtest::postgresServer();
    // The entry that loads the tables must stay first in this list.
    for (const auto &[name, sub] : {std::pair{"PG", TekKvSourceSubType::sstOracleGerda},
                                    std::pair{"PGJupiter", TekKvSourceSubType::sstOracleJupiter},
                                    std::pair{"PGTables", TekKvSourceSubType::sstOracle}}) {
        auto psrc = std::make_unique<TPgTestSource>(sub);
        psrc->SetSourceName(name);
        // The reference stays good after the source is moved into the manager, because moving the
        // pointer does not move the object.
        TSqlConnection &pc = psrc->Conn;
        pc.SetDriverName("QPSQL");
        pc.SetHostName(pg.Host);
        pc.SetPort(pg.Port);
        pc.SetUserName(pg.User);
        pc.SetDatabaseName(pdb);
        pc.Open();
        // The three sources share one database, so the fixture is loaded on the first pass alone;
        // a second load would fail on its first CREATE TABLE.
        if (QLatin1String(name) == QLatin1String("PG"))
            ASSERT_TRUE(logsfixture::Load(pc.Database(), logsfixture::Engine::PostgreSQL, extra, &err))
                << err.toStdString();
        sources.Add(std::move(psrc));
    }

    // EXPECT lets the loop go on, so a difference on one server does not hide the result of the
    // other.
    for (const auto &[g, j, t] :
         {std::tuple{"FB", "FBJupiter", "FBTables"}, std::tuple{"PG", "PGJupiter", "PGTables"}}) {
        const TResult r = ReadAll(g, j, t);
        EXPECT_EQ(r.Gamma, ref.Gamma) << g;
        EXPECT_EQ(r.Res, ref.Res) << g;
        EXPECT_EQ(r.Types, ref.Types) << g;
        EXPECT_EQ(r.Points, ref.Points) << g;
        EXPECT_EQ(r.Table, ref.Table) << t;
    }
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
}

// The portal's log tables of one log file on PostgreSQL: the chosen series
// of the file's logs in the extent (file id and series names bound), and one
// position per log.
TEST_F(LogsServers, PortalLogsOnPostgreSQL)
{
    QString err;
    const QString pdb = kvtest::createPostgresDatabase("portallogs", &err);
    if (pdb.isEmpty())
        GTEST_SKIP() << "PostgreSQL: " << err.toStdString();
    const kvtest::DbServer &pg = kvtest::postgresServer();
    auto psrc = std::make_unique<TPgTestSource>(TekKvSourceSubType::sstNbPostGreSQL);
    psrc->SetSourceType(TekKvSourceType::stNbPostGreSQL);
    psrc->SetSourceName("Portal");
    TSqlConnection &pc = psrc->Conn;
    pc.SetDriverName("QPSQL");
    pc.SetHostName(pg.Host);
    pc.SetPort(pg.Port);
    pc.SetUserName(pg.User);
    pc.SetDatabaseName(pdb);
    pc.Open();
    // B1 and B2 belong to file 7 and lie in the extent, B3 is too far east at 9000, and B4 is in
    // file 8. The GR samples of B1 go in with depth 2 before depth 1, so the right order must come
    // from the statement. The doubled quote stores the name RES'x.
    for (const char *s :
         {"CREATE TABLE logs (id INTEGER PRIMARY KEY, logfileid INTEGER, name VARCHAR(20), elevation DOUBLE "
          "PRECISION, x DOUBLE PRECISION, y DOUBLE PRECISION)",
          "CREATE TABLE logvalues (logid INTEGER, name VARCHAR(20), depth DOUBLE PRECISION, value DOUBLE PRECISION)",
          "INSERT INTO logs VALUES (1, 7, 'B1', 40, 1000, 2000), (2, 7, 'B2', 30, 1100, 2100), "
          "(3, 7, 'B3', 20, 9000, 2000), (4, 8, 'B4', 20, 1000, 2000)",
          "INSERT INTO logvalues VALUES (1, 'GR', 2, 1.5), (1, 'GR', 1, 1.0), (1, 'RES''x', 1, 9), (1, 'SP', 1, 3), "
          "(2, 'GR', 1, 2.0), (3, 'GR', 1, 5.0), (4, 'GR', 1, 6.0)"})
        ASSERT_NO_THROW(pc.ExecSQL(QString::fromLatin1(s))) << s;
    sources.Add(std::move(psrc));
    TekKvDatasetLogs ds;
    ds.SetDatasetName("Portal logs");
    ds.SetSourceName("Portal");
    ds.NbSettings().SetIDList({"7"});
    const QStringList series{"GR", "RES'x"};
    // The series are passed by pointer, and a null pointer means that none were chosen, as tested
    // at the end.
    std::unique_ptr<TekDataSetList> list = ds.GetData(&series);
    ASSERT_TRUE(list) << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(list->size(), 1u);
    // Not sorted, unlike the other tests, because the order of the rows is part of what is
    // checked.
    QStringList rows;
    // Owned by the list, so it must not be used after list is assigned again below.
    TDataSet *d = (*list)[0].get();
    for (d->First(); !d->Eof(); d->Next())
        rows << d->FieldByName("lgName").AsString() + "|" + d->FieldByName("name").AsString() + "|"
                    + QString::number(d->FieldByName("depth").AsFloat());
    // Of the seven values, SP is not a chosen series and those of B3 and B4 fall out by place and
    // file, which leaves four.
    EXPECT_EQ(rows, QStringList({"B1|GR|1", "B1|GR|2", "B1|RES'x|1", "B2|GR|1"}))
        << "file 7, chosen series, in the extent, ordered by log, series, depth";
    EXPECT_EQ(ds.LogCount(), 2);
    std::unique_ptr<TqmCoords> points = ds.GetData_Points();
    ASSERT_TRUE(points);
    EXPECT_EQ(points->Count(), 2);
    // No series chosen: nothing read.
    list = ds.GetData(nullptr);
    // No series gives an empty list rather than null, and no message.
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->empty());
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
}

} // namespace logsservertest
