// Our cloud data service runs a statement again and again on the same
// connection: every run with a box of a large part of the dataset's area is
// planned for its own box (the server's plan for no values in particular
// takes the box for a few rows and reads a large one through the index).
// The program as built, on loopback with the test run's PostgreSQL: a
// dataset whose boreholes are a view that fails a statement the server runs
// on such a plan, read many times through the client, each answer against
// the fixture's rows.
#include "CloudServiceFixture.h"
#include "WellsFixture.h"

#include "dataset/kvDataSet.h"
#include "kvNbClient.h"
#include "kvTestServers.h"

#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace cloudplan {

// The boreholes of the fixture behind a view whose every row asks whether a
// statement of the session has run on the plan made for no values.
const char *const PlanCheck =
    "CREATE FUNCTION kv_planned_for_values() RETURNS boolean LANGUAGE plpgsql VOLATILE AS $$ BEGIN IF EXISTS "
    "(SELECT 1 FROM pg_prepared_statements WHERE generic_plans > 0) THEN RAISE EXCEPTION 'a statement ran on "
    "its generic plan'; END IF; RETURN true; END $$";

QSqlDatabase Open(const QString &AName, const QString &ADatabase)
{
    const kvtest::DbServer &pg = kvtest::postgresServer();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), AName);
    db.setHostName(pg.Host);
    db.setPort(pg.Port);
    db.setUserName(pg.User);
    db.setDatabaseName(ADatabase);
    db.open();
    return db;
}

// The database of the served dataset ("Jupiter planned"); empty with the
// reason in AError.
QString PlannedDatabase(QString &AError)
{
    static QString error;
    static const QString name = [] {
        const QString db = kvtest::createPostgresDatabase(QStringLiteral("cloudplanned"), &error);
        if (db.isEmpty())
            return QString();
        bool ok = false;
        {
            QSqlDatabase c = Open(QStringLiteral("cloudplan_load"), db);
            QSqlQuery q(c);
            ok = c.isOpen() && wellsfixture::Load(c, wellsfixture::Engine::PostgreSQL, &error)
                 && q.exec(QStringLiteral("ALTER TABLE BOREHOLE RENAME TO BOREHOLE_ROWS"))
                 && q.exec(QString::fromLatin1(PlanCheck))
                 && q.exec(QStringLiteral("CREATE VIEW BOREHOLE AS SELECT * FROM BOREHOLE_ROWS WHERE "
                                          "kv_planned_for_values()"))
                 && q.exec(QStringLiteral("ANALYZE"));
            if (!ok && error.isEmpty())
                error = q.lastError().text() + c.lastError().text();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cloudplan_load"));
        if (!ok)
            return QString();
        const kvtest::DbServer &pg = kvtest::postgresServer();
        QString out;
        if (cloudtest::runAdminOnEntry(QStringLiteral("add-source"),
                                       QJsonObject{{"DataType", "Jupiter"},
                                                   {"DataName", "Jupiter planned"},
                                                   {"DataVersion", 1},
                                                   {"SrcDriverName", "Firebird"},
                                                   {"SrcHostName", pg.Host},
                                                   {"SrcPort", pg.Port},
                                                   {"SrcDatabase", db},
                                                   {"SrcUserName", pg.User},
                                                   {"MinX", 500000},
                                                   {"MaxX", 520000},
                                                   {"MinY", 6100000},
                                                   {"MaxY", 6120000}},
                                       {}, &out)
            != 0) {
            error = QStringLiteral("add-source: ") + out;
            return QString();
        }
        return db;
    }();
    AError = error;
    return name;
}

struct TBox
{
    double MinX, MaxX, MinY, MaxY;
};

// The boxes read one after the other: the whole area and pieces of a fifth
// of it, so that the values change from run to run.
TBox BoxOfRun(int ARun)
{
    if (ARun % 3 == 0)
        return {499000, 521000, 6099000, 6121000};
    const double x0 = 500000 + (ARun % 4) * 4000.0, y0 = 6100000 + (ARun % 5) * 3000.0;
    return {x0, x0 + 9000, y0, y0 + 8000};
}

// The rows of an answer in the fixture's text of a layer row.
std::set<QString> LayerRows(TDataSet &AData)
{
    std::set<QString> rows;
    const int no = AData.FieldIndex(QStringLiteral("BOREHOLENO")), x = AData.FieldIndex(QStringLiteral("XUTM")),
              y = AData.FieldIndex(QStringLiteral("YUTM")), z = AData.FieldIndex(QStringLiteral("ELEVATION")),
              sample = AData.FieldIndex(QStringLiteral("SAMPLENO")), top = AData.FieldIndex(QStringLiteral("TOP")),
              bottom = AData.FieldIndex(QStringLiteral("BOTTOM")),
              rock = AData.FieldIndex(QStringLiteral("ROCKSYMBOL"));
    for (AData.First(); !AData.Eof(); AData.Next())
        rows.insert(wellsfixture::LayerRowText(AData.AsString(no), AData.AsFloat(x), AData.AsFloat(y), AData.AsFloat(z),
                                               AData.AsInteger(sample), AData.AsFloat(top), AData.AsFloat(bottom),
                                               AData.AsString(rock)));
    return rows;
}

class CloudPlan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KV_REQUIRE_CLOUD_SERVICE();
        QString error;
        Database = PlannedDatabase(error);
        ASSERT_FALSE(Database.isEmpty()) << error.toStdString();
    }
    QString Database;
};

// The fixture does what it is for: on a plain connection the server plans
// the layers of a box for no values in particular by the statement's sixth
// run, and the view then fails it.
TEST_F(CloudPlan, APlainConnectionRunsTheBoxStatementOnItsGenericPlanFromTheSixthRun)
{
    {
        QSqlDatabase c = Open(QStringLiteral("cloudplan_plain"), Database);
        ASSERT_TRUE(c.isOpen()) << c.lastError().text().toStdString();
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "PREPARE layers(float8, float8, float8, float8) AS SELECT COUNT(*) FROM BOREHOLE B LEFT JOIN LITHSAMP L "
            "ON B.BOREHOLENO = L.BOREHOLENO WHERE B.XUTM >= $1 AND B.XUTM <= $2 AND B.YUTM >= $3 AND B.YUTM <= $4")))
            << q.lastError().text().toStdString();
        int failedFrom = 0;
        for (int run = 1; run <= 8 && failedFrom == 0; ++run) {
            const TBox b = BoxOfRun(run);
            if (!q.exec(QStringLiteral("EXECUTE layers(%1, %2, %3, %4)")
                            .arg(b.MinX, 0, 'f', 1)
                            .arg(b.MaxX, 0, 'f', 1)
                            .arg(b.MinY, 0, 'f', 1)
                            .arg(b.MaxY, 0, 'f', 1))) {
                failedFrom = run;
                EXPECT_TRUE(q.lastError().text().contains(QLatin1String("generic plan")))
                    << q.lastError().text().toStdString();
            }
        }
        EXPECT_EQ(failedFrom, 6) << "the sixth run is the first on the generic plan";
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cloudplan_plain"));
}

// An instance of its own, whose few workers each run the statements many
// times over on their connections: every read of a large box is planned for
// that box and answers the fixture's rows of it.
TEST_F(CloudPlan, TheServicesConnectionsPlanEveryRunOfABoxStatementForItsBox)
{
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s = cloudtest::startInstance({}, p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    TekNbClient client(5000);
    client.MachineID = QStringLiteral("test-plans");
    QString user = QStringLiteral("KvPublic"), password;
    ASSERT_TRUE(client.Login(s.Host, s.Port, user, password));
    for (int run = 0; run < 16; ++run) {
        SCOPED_TRACE(run + 1);
        const TBox b = BoxOfRun(run);
        const QVariantMap box{{QStringLiteral("minx"), b.MinX},
                              {QStringLiteral("maxx"), b.MaxX},
                              {QStringLiteral("miny"), b.MinY},
                              {QStringLiteral("maxy"), b.MaxY}};
        QVariantMap layers = box;
        layers.insert(QStringLiteral("limit"), 0);
        std::unique_ptr<TDataSet> rows, count;
        try {
            rows = client.GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Jupiter planned"), 1,
                                   QStringLiteral("Firebird"), QStringLiteral("Jupiter.WellLayers"), layers,
                                   TekNbQueryType::qtHardCoded);
            count = client.GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Jupiter planned"), 1,
                                    QStringLiteral("Firebird"), QStringLiteral("Jupiter.WellCount"), box,
                                    TekNbQueryType::qtHardCoded);
        } catch (const NimboraException &e) {
            FAIL() << e.Message().toStdString();
        }
        ASSERT_TRUE(rows && count);
        const std::set<QString> want = wellsfixture::ExpectedLayerRows(b.MinX, b.MaxX, b.MinY, b.MaxY);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(LayerRows(*rows), want);
        std::set<QString> wells;
        for (const QString &r : want)
            wells.insert(r.section(QLatin1Char('|'), 0, 0));
        EXPECT_EQ(count->AsInteger(0), int(wells.size()));
    }
    client.Logoff();
    p->terminate();
    p->waitForFinished(10000);
}

} // namespace cloudplan
