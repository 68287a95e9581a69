// Our cloud data service under clients that would hold it: the program as
// built, on loopback with the test run's PostgreSQL. Readers that take
// nothing of 400,000 rows hold no more than their share of the workers, and
// are cut off after the send time-out; sessions that prepared a large log and
// were left hold none of its rows, answers on the catalogue are capped, a
// session holds one prepared statement, a user a bounded number of sessions,
// and expired sessions are purged on a timer; a body larger than the
// protocol's largest request is refused from its header before it is read;
// wrong logins sent at once are checked no more often than the limit, right
// ones sent at once beyond it all get a session; an
// add-grid killed on the way leaves the catalogue whole, and a grid whose
// spacing is no sensible number is refused.
#include "CloudServiceFixture.h"

#include "dataset/kvClientDataSet.h"
#include "kvNbServerMethods.h"
#include "kvTestServers.h"

#include "TestUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace cloudlimits {

// Rows of a table of 400,000 boreholes with a layer each.
constexpr int ManyWells = 400000;
// The lines of the public user's log, and the entries of the table of
// contents, beyond the catalogue's cap of answers (10000 rows).
constexpr int LogLines = 25000;
constexpr int FillerEntries = 10050;

// A field of /proc/<pid>/status in MB (VmRSS: resident now, VmHWM: at most).
double StatusMB(qint64 APid, const char *AField)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(APid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(AField))
            return line.mid(int(std::strlen(AField))).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Runs statements on a database of the test run's PostgreSQL; the first
// column of the last one's rows. Empty with the reason in *AError.
QStringList Sql(const QString &ADatabase, const QStringList &AStatements, QString *AError = nullptr)
{
    const kvtest::DbServer &pg = kvtest::postgresServer();
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cloudlimits_sql"));
        db.setHostName(pg.Host);
        db.setPort(pg.Port);
        db.setUserName(pg.User);
        db.setDatabaseName(ADatabase);
        if (!db.open()) {
            if (AError)
                *AError = db.lastError().text();
        } else {
            QSqlQuery q(db);
            for (const QString &s : AStatements) {
                out.clear();
                if (!q.exec(s)) {
                    if (AError)
                        *AError = s.left(80) + QStringLiteral(": ") + q.lastError().text();
                    break;
                }
                while (q.isSelect() && q.next())
                    out << q.value(0).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cloudlimits_sql"));
    return out;
}

// Waits, answering events, until ADone holds or a generous time has passed
// (which only catches a hang); whether it holds.
bool WaitUntil(const std::function<bool()> &ADone, int ALimitMs = 120000)
{
    QElapsedTimer limit;
    limit.start();
    while (!ADone()) {
        if (limit.elapsed() > ALimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

std::unique_ptr<TNbConnection> Connected(int APort, const QString &AUser, const QString &APassword)
{
    auto c = std::make_unique<TNbConnection>();
    c->Connect(cloudtest::service().Host, APort, AUser, APassword, 20000);
    return c;
}

// The status and message of a refused call; 200 and "" when it was answered.
std::pair<int, QString> Refusal(const std::function<void()> &ACall)
{
    try {
        ACall();
    } catch (const ENbTransportError &e) {
        return {e.HttpStatus(), e.Message()};
    }
    return {200, QString()};
}

struct TAnswer
{
    int Status = 0;
    QByteArray Body;
};

// A request made without the program's client.
TAnswer Post(QNetworkAccessManager &ANet, int APort, const QString &APath, const QByteArray &AToken,
             const QJsonObject &ABody)
{
    QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1/nb/v1%2").arg(APort).arg(APath)));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!AToken.isEmpty())
        req.setRawHeader("X-Nb-Session", AToken);
    std::unique_ptr<QNetworkReply> r(ANet.post(req, QJsonDocument(ABody).toJson(QJsonDocument::Compact)));
    QEventLoop loop;
    QObject::connect(r.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!r->isFinished())
        loop.exec();
    return {r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll()};
}

QJsonObject Json(const TAnswer &AAnswer)
{
    return QJsonDocument::fromJson(AAnswer.Body).object();
}

QByteArray LogIn(QNetworkAccessManager &ANet, int APort, const QString &AUser, const QString &APassword)
{
    return Json(Post(ANet, APort, QStringLiteral("/session"), {}, {{"user", AUser}, {"password", APassword}}))
        .value("token")
        .toString()
        .toUtf8();
}

// A session of the public user with every row of "Many wells" prepared on
// TNbServerMethodsDBX; its token (empty on failure).
QByteArray ManyRowsPrepared(QNetworkAccessManager &ANet, int APort)
{
    const QByteArray token = LogIn(ANet, APort, QStringLiteral("KvPublic"), QString());
    const auto yes = [](const TAnswer &A) { return A.Status == 200 && Json(A).value("result").toBool(); };
    if (token.isEmpty()
        || !yes(Post(ANet, APort, QStringLiteral("/TNbServerMethodsDBX/OpenSource"), token,
                     {{"params", QJsonArray{"cid", "Jupiter", "Many wells", 1}}}))
        || !yes(
            Post(ANet, APort, QStringLiteral("/TNbServerMethodsDBX/PrepareQuery"), token,
                 {{"params", QJsonArray{"cid", "Jupiter.WellLayers", 0}},
                  {"bind", QJsonObject{{"minx", 0.0}, {"maxx", 1e9}, {"miny", 0.0}, {"maxy", 1e9}, {"limit", 0}}}})))
        return {};
    return token;
}

// A reader that asks for the rows prepared in the session AToken and takes
// none of them: its connection (from the loopback address AFrom, to the
// server class AClass) reads no more than 4 KB.
std::unique_ptr<QTcpSocket> SlowReader(int APort, const QByteArray &AToken, const char *AFrom = "127.0.0.1",
                                       const char *AClass = "TNbServerMethodsDBX", bool ASmallWindow = false)
{
    auto r = std::make_unique<QTcpSocket>();
    r->setReadBufferSize(4096);
    if (!r->bind(QHostAddress(QString::fromLatin1(AFrom)), 0))
        return nullptr;
    // With a small receive window the system holds little of the answer
    // for the reader: the rest waits in the service.
    if (ASmallWindow)
        r->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    r->connectToHost(QStringLiteral("127.0.0.1"), quint16(APort));
    if (!r->waitForConnected(10000))
        return nullptr;
    const QByteArray body = "{\"params\":[]}";
    r->write(QByteArray("POST /nb/v1/") + AClass
             + "/DatasetProvider HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nX-Nb-Session: "
             + AToken + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    r->waitForBytesWritten(10000);
    return r;
}

// Readers whose answer has begun to arrive.
int Started(const std::vector<std::unique_ptr<QTcpSocket>> &AReaders)
{
    int n = 0;
    for (const auto &r : AReaders)
        n += r && r->bytesAvailable() > 0;
    return n;
}

// The five first layers of "Jupiter test", read by AUser at APort.
qsizetype FiveLayers(int APort, const QString &AUser, const QString &APassword)
{
    auto conn = Connected(APort, AUser, APassword);
    const QString dbx = QStringLiteral("TNbServerMethodsDBX");
    conn->Call(dbx, QStringLiteral("OpenSource"),
               {QStringLiteral("cid"), QStringLiteral("Jupiter"), QStringLiteral("Jupiter test"), 1});
    conn->Call(dbx, QStringLiteral("PrepareQuery"), {QStringLiteral("cid"), QStringLiteral("Jupiter.WellLayers"), 0},
               {{QStringLiteral("minx"), 0},
                {QStringLiteral("maxx"), 1e9},
                {QStringLiteral("miny"), 0},
                {QStringLiteral("maxy"), 1e9},
                {QStringLiteral("limit"), 5}});
    return conn->FetchRows(dbx)->RecordCount();
}

// How often AText stands in the service's log.
qsizetype LogCount(const cloudtest::Service &AService, const QByteArray &AText)
{
    QFile f(AService.StderrFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll().count(AText) : -1;
}

// The arguments of an administration command on the catalogue ACatalogue.
QStringList AdminArgs(const QString &ACommand, const QString &ACatalogue)
{
    const kvtest::DbServer &pg = kvtest::postgresServer();
    return {ACommand,
            QStringLiteral("--db-host"),
            pg.Host,
            QStringLiteral("--db-port"),
            QString::number(pg.Port),
            QStringLiteral("--db-name"),
            ACatalogue,
            QStringLiteral("--db-user"),
            pg.User,
            QStringLiteral("--secret-file"),
            cloudtest::secretFile()};
}

// A binary GRD3 grid of doubles.
QByteArray Grid3D(int ANx, int ANy, int ANz, double ASx, double ASy, double ASz)
{
    QByteArray b;
    auto put = [&b](const auto AValue) { b.append(reinterpret_cast<const char *>(&AValue), sizeof AValue); };
    b.append("GRD3", 4);
    for (const qint32 v : {1, 100, 1})
        put(v);
    put(1.70141e38);
    for (const qint32 v : {ANx, ANy, ANz})
        put(v);
    for (const double v : {0.0, 0.0, 0.0, ASx, ASy, ASz, 0.0, 1.0})
        put(v);
    for (qint64 i = 0; i < qint64(ANx) * ANy * ANz; ++i)
        put(double(i % 977) / 977.0);
    return b;
}

class CloudLimits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KV_REQUIRE_CLOUD_SERVICE();
        static const QString setupError = [] {
            QString err;
            // 400,000 boreholes of one layer each: an answer of some 40 MB.
            const QString many = kvtest::createPostgresDatabase(QStringLiteral("cloudmanywells"), &err);
            if (many.isEmpty())
                return err;
            Sql(many,
                {QStringLiteral("CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) PRIMARY KEY, XUTM DOUBLE PRECISION, "
                                "YUTM DOUBLE PRECISION, ELEVATION DOUBLE PRECISION, PURPOSE VARCHAR(2), DRILENDATE "
                                "TIMESTAMP)"),
                 QStringLiteral("CREATE TABLE LITHSAMP (BOREHOLENO VARCHAR(20), SAMPLENO INTEGER, TOP DOUBLE "
                                "PRECISION, BOTTOM DOUBLE PRECISION, ROCKSYMBOL VARCHAR(10))"),
                 QStringLiteral("INSERT INTO BOREHOLE SELECT '200. ' || i, 500000 + i % 1000, 6100000 + i / 1000, i "
                                "% 90, 'V', TIMESTAMP '2001-02-03' FROM generate_series(1, %1) AS i")
                     .arg(ManyWells),
                 QStringLiteral("INSERT INTO LITHSAMP SELECT '200. ' || i, 1, 0, 5, 'ML' FROM generate_series(1, %1) "
                                "AS i")
                     .arg(ManyWells),
                 QStringLiteral("ANALYZE")},
                &err);
            if (!err.isEmpty())
                return err;
            const kvtest::DbServer &pg = kvtest::postgresServer();
            QString out;
            if (cloudtest::runAdminOnEntry(QStringLiteral("add-source"),
                                           QJsonObject{{"DataType", "Jupiter"},
                                                       {"DataName", "Many wells"},
                                                       {"DataVersion", 1},
                                                       {"SrcDriverName", "Firebird"},
                                                       {"SrcHostName", pg.Host},
                                                       {"SrcPort", pg.Port},
                                                       {"SrcDatabase", many},
                                                       {"SrcUserName", pg.User}},
                                           {}, &out)
                != 0)
                return QStringLiteral("add-source: ") + out;
            // The public user's log and the table of contents beyond the cap.
            Sql(cloudtest::service().Catalogue,
                {QStringLiteral("INSERT INTO nb_log (clientid, username, text) SELECT 'filler', 'KvPublic', 'a line "
                                "that a client of the service wrote to its log, number ' || i FROM "
                                "generate_series(1, %1) AS i")
                     .arg(LogLines),
                 QStringLiteral("INSERT INTO nb_toc (guidid, datatype, dataname, dataversion, srcdrivername) SELECT "
                                "'filler-' || i, 'Filler', 'Filler entry ' || i, 1, 'Firebird' FROM "
                                "generate_series(1, %1) AS i")
                     .arg(FillerEntries)},
                &err);
            return err;
        }();
        ASSERT_TRUE(setupError.isEmpty()) << setupError.toStdString();
    }

    // An instance of its own, which the test stops; in a build with
    // AddressSanitizer without the sanitizer's quarantine, so that its
    // resident memory is what it holds.
    static cloudtest::Service Instance(const QStringList &AArgs, std::unique_ptr<QProcess> &AProcess)
    {
        const QByteArray asanOptions = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS", asanOptions + (asanOptions.isEmpty() ? "" : ":")
                                    + "quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
        const cloudtest::Service s = cloudtest::startInstance(AArgs, AProcess);
        if (asanOptions.isEmpty())
            qunsetenv("ASAN_OPTIONS");
        else
            qputenv("ASAN_OPTIONS", asanOptions);
        return s;
    }
};

// Sixteen readers of the public user, from one address, ask for 400,000 rows
// each and take none of them: they hold half of the workers, the others of
// them wait for one of their own; another user's read of five rows is
// answered meanwhile, and a reader that leaves gives its worker to one that
// waited.
TEST_F(CloudLimits, AnotherUsersReadIsAnsweredWhileSlowReadersHoldOn)
{
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s = Instance({QStringLiteral("--send-timeout"), QStringLiteral("3600")}, p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    QNetworkAccessManager net;
    std::vector<std::unique_ptr<QTcpSocket>> readers;
    for (int i = 0; i < 16; ++i) {
        const QByteArray token = ManyRowsPrepared(net, s.Port);
        ASSERT_FALSE(token.isEmpty());
        readers.push_back(SlowReader(s.Port, token));
        ASSERT_TRUE(readers.back());
    }
    ASSERT_TRUE(WaitUntil([&] { return Started(readers) >= 8; })) << Started(readers) << " readers started";
    EXPECT_EQ(FiveLayers(s.Port, QStringLiteral("alice"), QStringLiteral("s3cret-Pw")), 5);
    // The slow readers hold on: half of them read, the rest wait.
    EXPECT_EQ(Started(readers), 8);
    for (const auto &r : readers)
        EXPECT_EQ(r->state(), QAbstractSocket::ConnectedState);
    // One that reads leaves: one that waited begins.
    for (auto &r : readers)
        if (r->bytesAvailable() > 0) {
            r->abort();
            break;
        }
    std::vector<std::unique_ptr<QTcpSocket>> waiting;
    for (auto &r : readers)
        if (r->state() == QAbstractSocket::ConnectedState && r->bytesAvailable() == 0)
            waiting.push_back(std::move(r));
    ASSERT_EQ(waiting.size(), 8u);
    EXPECT_TRUE(WaitUntil([&] { return Started(waiting) == 1; })) << Started(waiting) << " waiting readers began";
    readers.clear();
    waiting.clear();
    p->terminate();
    p->waitForFinished(10000);
}

// Sixteen readers of the public user, eight from each of two addresses, ask
// for 400,000 rows each and take none of them: they hold every worker.
// Another user's read of five rows is answered all the same: a worker whose
// reader has taken nothing for a second gives way to it (the log says so),
// and the other readers hold on.
TEST_F(CloudLimits, AnotherUsersRowsAreServedWhileSlowReadersFromTwoAddressesHoldEveryWorker)
{
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s = Instance({QStringLiteral("--send-timeout"), QStringLiteral("3600")}, p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    QNetworkAccessManager net;
    std::vector<std::unique_ptr<QTcpSocket>> readers;
    for (int i = 0; i < 16; ++i) {
        const QByteArray token = ManyRowsPrepared(net, s.Port);
        ASSERT_FALSE(token.isEmpty());
        readers.push_back(SlowReader(s.Port, token, i % 2 == 0 ? "127.0.0.2" : "127.0.0.3"));
        ASSERT_TRUE(readers.back());
    }
    ASSERT_TRUE(WaitUntil([&] { return Started(readers) >= 16; })) << Started(readers) << " readers started";
    EXPECT_EQ(FiveLayers(s.Port, QStringLiteral("alice"), QStringLiteral("s3cret-Pw")), 5);
    int holding = 0;
    for (const auto &r : readers)
        holding += r->state() == QAbstractSocket::ConnectedState;
    EXPECT_GE(holding, 14);
    EXPECT_GE(LogCount(s, "takes its answer too slowly while other statements wait for a worker"), 1);
    readers.clear();
    p->terminate();
    p->waitForFinished(10000);
}

// Readers that take nothing of their answers for the send time-out are cut
// off: their answers end without their last piece, and the workers they held
// are free again for the same client.
TEST_F(CloudLimits, ReadersThatTakeNothingForTheSendTimeOutAreCutOff)
{
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s = Instance({QStringLiteral("--send-timeout"), QStringLiteral("2")}, p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    QNetworkAccessManager net;
    std::vector<std::unique_ptr<QTcpSocket>> readers;
    for (int i = 0; i < 8; ++i) {
        const QByteArray token = ManyRowsPrepared(net, s.Port);
        ASSERT_FALSE(token.isEmpty());
        readers.push_back(SlowReader(s.Port, token));
        ASSERT_TRUE(readers.back());
    }
    const QByteArray cut = "took nothing of its answer for 2 s";
    ASSERT_TRUE(WaitUntil([&] { return LogCount(s, cut) >= 8; })) << LogCount(s, cut) << " readers cut off";
    // The public user from the same address reads again at once.
    EXPECT_EQ(FiveLayers(s.Port, QStringLiteral("KvPublic"), QString()), 5);
    for (const auto &r : readers) {
        r->setReadBufferSize(0);
        QByteArray tail;
        qint64 got = 0;
        WaitUntil([&] {
            const QByteArray piece = r->readAll();
            got += piece.size();
            tail = (tail + piece).right(64);
            return r->state() != QAbstractSocket::ConnectedState && r->bytesAvailable() == 0;
        });
        EXPECT_EQ(r->state(), QAbstractSocket::UnconnectedState);
        EXPECT_FALSE(tail.contains("\"complete\":true")) << got << " bytes: " << tail.toStdString();
    }
    p->terminate();
    p->waitForFinished(10000);
}

// Forty sessions of the public user prepare its log (25,000 lines) with a
// limit of 1,000,000 and are left: the service holds none of the rows.
TEST_F(CloudLimits, AbandonedSessionsThatPreparedALargeLogHoldNoRows)
{
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s = Instance({}, p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    QNetworkAccessManager net;
    // One session first, so that the catalogue's connection and statements
    // are in place.
    ASSERT_FALSE(LogIn(net, s.Port, QStringLiteral("KvPublic"), QString()).isEmpty());
    const double before = StatusMB(p->processId(), "VmRSS:");
    ASSERT_GT(before, 0);
    for (int i = 0; i < 40; ++i) {
        const QByteArray token = LogIn(net, s.Port, QStringLiteral("KvPublic"), QString());
        ASSERT_FALSE(token.isEmpty());
        const TAnswer a =
            Post(net, s.Port, QStringLiteral("/TNbServerMethodsLOG/PrepareQuery"), token,
                 {{"params", QJsonArray{"cid", "LOG.Recent"}}, {"bind", QJsonObject{{"limit", 1000000}}}});
        ASSERT_EQ(a.Status, 200) << a.Body.toStdString();
    }
    const double held = StatusMB(p->processId(), "VmRSS:") - before;
    EXPECT_LT(held, 20) << "40 abandoned sessions hold " << held << " MB";
    p->terminate();
    p->waitForFinished(10000);
}

// Every answer on the catalogue holds at most 10000 rows, whatever its limit.
TEST_F(CloudLimits, EveryAnswerOnTheCatalogueHoldsAtMostItsCap)
{
    auto conn = Connected(cloudtest::service().Port, QStringLiteral("KvPublic"), QString());
    const QString toc = QStringLiteral("TNbServerMethodsTOC"), log = QStringLiteral("TNbServerMethodsLOG");
    struct TCase
    {
        const char *What;
        QString Class, Method;
        QJsonArray Params;
        QVariantMap Bind;
    };
    const TCase cases[] = {
        {"LOG.Recent with a limit of 1,000,000",
         log,
         QStringLiteral("PrepareQuery"),
         {QStringLiteral("cid"), QStringLiteral("LOG.Recent")},
         {{QStringLiteral("limit"), 1000000}}},
        {"LOG.Recent without a limit",
         log,
         QStringLiteral("PrepareQuery"),
         {QStringLiteral("cid"), QStringLiteral("LOG.Recent")},
         {}},
        {"TOC.SelectGUI",
         toc,
         QStringLiteral("PrepareQuery"),
         {QStringLiteral("cid"), QStringLiteral("TOC.SelectGUI")},
         {{QStringLiteral("datatype"), QString()}}},
        {"TOC.SelectAll",
         toc,
         QStringLiteral("PrepareQuery"),
         {QStringLiteral("cid"), QStringLiteral("TOC.SelectAll")},
         {{QStringLiteral("datatype"), QStringLiteral("Fill%")}}},
        {"PrepareQueryTOC",
         toc,
         QStringLiteral("PrepareQueryTOC"),
         {QString(), QString(), -1, true, QStringLiteral("cid"), QString(), 0},
         {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(conn->Call(c.Class, c.Method, c.Params, c.Bind).value(QStringLiteral("result")).toBool());
        EXPECT_EQ(conn->FetchRows(c.Class)->RecordCount(), 10000);
    }
}

// A statement prepared on a session takes the place of the one before, on
// whatever server class that was.
TEST_F(CloudLimits, ASessionHoldsOnePreparedStatement)
{
    auto conn = Connected(cloudtest::service().Port, QStringLiteral("KvPublic"), QString());
    const QString toc = QStringLiteral("TNbServerMethodsTOC"), log = QStringLiteral("TNbServerMethodsLOG"),
                  dbx = QStringLiteral("TNbServerMethodsDBX");
    const auto prepareTocAfter = [&](const std::function<void()> &AFirst, const QString &AFirstClass) {
        AFirst();
        ASSERT_TRUE(conn->Call(toc, QStringLiteral("PrepareQuery"),
                               {QStringLiteral("cid"), QStringLiteral("TOC.SelectGUI")},
                               {{QStringLiteral("datatype"), QStringLiteral("Jupiter")}})
                        .value(QStringLiteral("result"))
                        .toBool());
        const auto [status, message] = Refusal([&] { conn->FetchRows(AFirstClass); });
        EXPECT_EQ(status, 400);
        EXPECT_EQ(message, QStringLiteral("Nothing is prepared on ") + AFirstClass);
        EXPECT_GT(conn->FetchRows(toc)->RecordCount(), 0);
    };
    prepareTocAfter(
        [&] {
            conn->Call(log, QStringLiteral("PrepareQuery"), {QStringLiteral("cid"), QStringLiteral("LOG.Recent")},
                       {{QStringLiteral("limit"), 5}});
        },
        log);
    prepareTocAfter(
        [&] {
            conn->Call(dbx, QStringLiteral("OpenSource"),
                       {QStringLiteral("cid"), QStringLiteral("Jupiter"), QStringLiteral("Jupiter test"), 1});
            conn->Call(dbx, QStringLiteral("PrepareQuery"),
                       {QStringLiteral("cid"), QStringLiteral("Jupiter.WellExtent"), 0});
        },
        dbx);
}

// A user holds at most the sessions the service allows: a login beyond them
// ends the user's least recently used session; other users keep theirs.
TEST_F(CloudLimits, AUserHoldsABoundedNumberOfSessions)
{
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s = Instance({QStringLiteral("--max-sessions-per-user"), QStringLiteral("3")}, p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    QNetworkAccessManager net;
    const auto use = [&](const QByteArray &AToken) {
        return Post(net, s.Port, QStringLiteral("/TNbServerMethodsTOC/GetPortalNames"), AToken,
                    {{"params", QJsonArray{"cid"}}});
    };
    const QByteArray other = LogIn(net, s.Port, QStringLiteral("KvPublic"), QString());
    std::vector<QByteArray> tokens;
    for (int i = 0; i < 3; ++i)
        tokens.push_back(LogIn(net, s.Port, QStringLiteral("alice"), QStringLiteral("s3cret-Pw")));
    // The first is used again: the second is now the least recently used.
    EXPECT_EQ(use(tokens[0]).Status, 200);
    tokens.push_back(LogIn(net, s.Port, QStringLiteral("alice"), QStringLiteral("s3cret-Pw")));
    for (const QByteArray &t : tokens)
        ASSERT_FALSE(t.isEmpty());
    const TAnswer ended = use(tokens[1]);
    EXPECT_EQ(ended.Status, 401);
    EXPECT_EQ(Json(ended).value("error").toString(), QStringLiteral("No session: log in first"));
    for (const int i : {0, 2, 3})
        EXPECT_EQ(use(tokens[size_t(i)]).Status, 200) << "session " << i;
    EXPECT_EQ(use(other).Status, 200);
    p->terminate();
    p->waitForFinished(10000);
}

// Sessions left unused for longer than the time-out are purged on a timer,
// not only when they are asked for again (the service's log counts them); a
// purged session asked for is told once that it expired, as before.
TEST_F(CloudLimits, ExpiredSessionsArePurgedOnATimer)
{
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s = Instance({QStringLiteral("--session-timeout"), QStringLiteral("1")}, p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    QNetworkAccessManager net;
    std::vector<QByteArray> tokens;
    for (int i = 0; i < 30; ++i) {
        tokens.push_back(LogIn(net, s.Port, QStringLiteral("alice"), QStringLiteral("s3cret-Pw")));
        ASSERT_FALSE(tokens.back().isEmpty());
    }
    const auto purged = [&] {
        QFile f(s.StderrFile);
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        int n = 0;
        const QRegularExpression line(QStringLiteral("(\\d+) expired session\\(s\\) purged"));
        for (auto m = line.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();)
            n += m.next().captured(1).toInt();
        return n;
    };
    ASSERT_TRUE(WaitUntil([&] { return purged() >= 30; })) << purged() << " sessions purged";
    const auto ask = [&](const QByteArray &AToken) {
        return Json(Post(net, s.Port, QStringLiteral("/TNbServerMethodsTOC/GetPortalNames"), AToken,
                         {{"params", QJsonArray{"cid"}}}))
            .value("error")
            .toString();
    };
    EXPECT_EQ(ask(tokens.front()), QStringLiteral("The session has expired: log in again"));
    EXPECT_EQ(ask(tokens.front()), QStringLiteral("No session: log in first"));
    p->terminate();
    p->waitForFinished(10000);
}

// An answer read from a connection of its own.
struct TRawAnswer
{
    int Status = 0;
    QByteArray Body;
    qint64 Sent = 0; // bytes of the body sent before the answer came
};

// Sends AHead and then ABodyBytes bytes of body, as fast as the connection
// takes them, until the answer has come (a service that refuses the body
// early is not sent the rest); the answer.
TRawAnswer Exchange(int APort, const QByteArray &AHead, qint64 ABodyBytes)
{
    TRawAnswer a;
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(APort));
    if (!s.waitForConnected(10000))
        return a;
    s.write(AHead);
    const QByteArray filler(4 << 20, 'x');
    QByteArray got;
    qint64 whole = -1; // the answer's bytes, once its header is in
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 120000) {
        got += s.readAll();
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (whole < 0 && end >= 0) {
            a.Status = got.mid(9, 3).toInt();
            for (const QByteArray &line : got.left(end).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    whole = end + 4 + line.mid(15).trimmed().toLongLong();
        }
        if (whole >= 0 && got.size() >= whole) {
            a.Body = got.mid(end + 4);
            break;
        }
        if (s.state() != QAbstractSocket::ConnectedState)
            break;
        if (a.Sent < ABodyBytes && s.bytesToWrite() < filler.size()) {
            const qint64 n = std::min<qint64>(filler.size(), ABodyBytes - a.Sent);
            s.write(filler.constData(), n);
            a.Sent += n;
        }
        s.waitForReadyRead(a.Sent < ABodyBytes ? 5 : 200);
    }
    return a;
}

// A request whose header says its body is larger than the protocol's
// largest request (1 MB) is refused from its header, before the body is
// read: a login of 768 MB leaves the service's memory below 100 MB. A header
// too large, or a body without its length, is refused too; a body within the
// limit is answered as ever.
TEST_F(CloudLimits, ABodyLargerThanTheLargestRequestIsRefusedBeforeItIsRead)
{
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s = Instance({}, p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    auto head = [](const char *APath, qint64 ALength, const QByteArray &AExtra = {}) {
        return QByteArray("POST /nb/v1") + APath + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
               + AExtra + (ALength >= 0 ? "Content-Length: " + QByteArray::number(ALength) + "\r\n" : QByteArray())
               + "\r\n";
    };
    constexpr qint64 Huge = 768LL << 20, Limit = 1 << 20;
    struct TCase
    {
        const char *What;
        QByteArray Head;
        qint64 Body;
        int Status;
        const char *Message;
    };
    const TCase cases[] = {
        {"a login of 768 MB", head("/session", Huge), Huge, 413, "larger than the service takes"},
        {"a call of 1 MB and a byte", head("/TNbServerMethodsTOC/GetPortalNames", Limit + 1), Limit + 1, 413,
         "body of 1048577 bytes is larger than the service takes (1048576 bytes at most)"},
        {"a header of 70 KB", head("/session", 2, "X-Filler: " + QByteArray(70 * 1024, 'y') + "\r\n"), 2, 431,
         "header is larger than the service takes"},
        {"a body without its length", head("/session", -1, "Transfer-Encoding: chunked\r\n"), 0, 411,
         "only with its Content-Length"},
        {"a login of 900 KB", head("/session", 900 * 1024), 900 * 1024, 401, "Wrong user name or password"},
        // A Content-Length is read no further than the limit, and only as
        // digits.
        {"a length of 19 digits", head("/session", -1, "Content-Length: 9999999999999999999\r\n"), 0, 413,
         "larger than the service takes (1048576 bytes at most)"},
        {"a length of 20 digits", head("/session", -1, "Content-Length: 99999999999999999999\r\n"), 0, 413,
         "larger than the service takes (1048576 bytes at most)"},
        {"a length past the largest 64-bit number", head("/session", -1, "Content-Length: 9223372036854775808\r\n"), 0,
         413, "larger than the service takes"},
        {"a length with the byte 0xff", head("/session", -1, "Content-Length: 1\xff\r\n"), 0, 400,
         "Content-Length is not one whole number"},
        {"a length with letters", head("/session", -1, "Content-Length: 12ab\r\n"), 0, 400,
         "Content-Length is not one whole number"},
        {"a length with a plus sign", head("/session", -1, "Content-Length: +2\r\n"), 0, 400,
         "Content-Length is not one whole number"},
        {"a negative length", head("/session", -1, "Content-Length: -1\r\n"), 0, 400,
         "Content-Length is not one whole number"},
        {"a length with a space inside", head("/session", -1, "Content-Length: 1 2\r\n"), 0, 400,
         "Content-Length is not one whole number"},
        {"two lengths", head("/session", 2, "Content-Length: 2\r\n"), 2, 400, "Content-Length is not one whole number"},
        {"a length of leading zeros and spaces", head("/session", -1, "Content-Length:  00000000000000000000002 \r\n"),
         2, 401, "Wrong user name or password"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const TRawAnswer a = Exchange(s.Port, c.Head, c.Body);
        EXPECT_EQ(a.Status, c.Status) << a.Body.left(200).toStdString();
        EXPECT_TRUE(
            QJsonDocument::fromJson(a.Body).object().value("error").toString().contains(QLatin1String(c.Message)))
            << a.Body.left(200).toStdString();
        if (c.Body == Huge)
            EXPECT_LT(a.Sent, Huge / 4) << "the service read on";
    }
    const double peak = StatusMB(p->processId(), "VmHWM:");
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 100) << "the service's memory went up to " << peak << " MB";
    // The service answers as before.
    EXPECT_EQ(FiveLayers(s.Port, QStringLiteral("KvPublic"), QString()), 5);
    p->terminate();
    p->waitForFinished(10000);
}

// 400 connections from eight addresses each send the header of a 1 MB body
// and then all of it but its last byte: the bodies on their way are bounded
// in all (4 MB here), the connections past the bound are answered 503 at
// once (the log says why), and the service's memory stays within a few MB
// of where it was.
TEST_F(CloudLimits, SlowBodiesHoldNoMoreThanTheBoundOfBodiesOnTheirWay)
{
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s = Instance({QStringLiteral("--bodies-on-the-way"), QStringLiteral("4"),
                                           QStringLiteral("--body-timeout"), QStringLiteral("3600")},
                                          p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    QNetworkAccessManager net;
    ASSERT_FALSE(LogIn(net, s.Port, QStringLiteral("KvPublic"), QString()).isEmpty());
    const double before = StatusMB(p->processId(), "VmRSS:");
    ASSERT_GT(before, 0);
    constexpr qint64 Body = 1 << 20;
    const QByteArray head = "POST /nb/v1/session HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                            "Content-Length: "
                            + QByteArray::number(Body) + "\r\n\r\n";
    std::vector<std::unique_ptr<QTcpSocket>> bodies;
    for (int i = 0; i < 400; ++i) {
        auto c = std::make_unique<QTcpSocket>();
        ASSERT_TRUE(c->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i % 8)), 0));
        c->connectToHost(QStringLiteral("127.0.0.1"), quint16(s.Port));
        ASSERT_TRUE(c->waitForConnected(10000));
        c->write(head);
        bodies.push_back(std::move(c));
    }
    std::vector<QByteArray> got(bodies.size());
    const auto refused = [&] {
        int n = 0;
        for (size_t i = 0; i < bodies.size(); ++i) {
            got[i] += bodies[i]->readAll();
            n += got[i].startsWith("HTTP/1.1 503");
        }
        return n;
    };
    ASSERT_TRUE(WaitUntil([&] { return refused() >= 396; })) << refused() << " refused";
    const double connections = StatusMB(p->processId(), "VmRSS:") - before;
    // The held ones are sent all of their bodies but the last byte; a
    // service that takes them all stops the test as soon as it holds more.
    const QByteArray filler(Body - 1, 'x');
    double held = 0;
    for (size_t i = 0; i < bodies.size() && held < 64; ++i) {
        if (!got[i].isEmpty() || bodies[i]->state() != QAbstractSocket::ConnectedState)
            continue;
        bodies[i]->write(filler);
        WaitUntil(
            [&] { return bodies[i]->bytesToWrite() == 0 || bodies[i]->state() != QAbstractSocket::ConnectedState; });
        held = StatusMB(p->processId(), "VmRSS:") - before;
    }
    QThread::msleep(500);
    held = StatusMB(p->processId(), "VmRSS:") - before;
    EXPECT_EQ(refused(), 396);
    // The four bodies (4 MB, read into the connection and the request) and
    // what 400 connections leave in the heap, nothing of the 396 refused.
    EXPECT_LT(held - connections, 4 * 3) << "the bodies hold " << held - connections << " MB";
    EXPECT_LT(held, 48) << "400 slow bodies hold " << held << " MB (" << connections << " MB the connections)";
    EXPECT_GE(LogCount(s, "bytes of request bodies are on their way already"), 1);
    bodies.clear();
    p->terminate();
    p->waitForFinished(10000);
}

// 800 fetches of a user's log (10,000 lines of some 900 bytes each, more
// than the system holds for a reader) whose readers take nothing: the
// answers that wait for their readers are bounded in all (16 MB here), the
// fetches past the bound are refused with 503 (the log says so), and the
// service's memory stays near the bound (not the gigabytes of 800 answers).
TEST_F(CloudLimits, UnreadCatalogueAnswersHoldNoMoreThanTheBoundOfAnswersWaiting)
{
    QString out, err;
    ASSERT_EQ(
        cloudtest::runAdmin({QStringLiteral("add-user"), QStringLiteral("lena")}, QStringLiteral("Lena-pw-1"), &out), 0)
        << out.toStdString();
    Sql(cloudtest::service().Catalogue,
        {QStringLiteral("INSERT INTO nb_log (clientid, username, text) SELECT 'filler', 'lena', repeat('a long line "
                        "of the log ', 45) || i FROM generate_series(1, 10000) AS i")},
        &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    struct TDropLines
    {
        ~TDropLines()
        {
            Sql(cloudtest::service().Catalogue, {QStringLiteral("DELETE FROM nb_log WHERE username = 'lena'")});
        }
    } dropLines;
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s = Instance({QStringLiteral("--answers-waiting"), QStringLiteral("16"),
                                           QStringLiteral("--send-timeout"), QStringLiteral("3600")},
                                          p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    QNetworkAccessManager net;
    const QByteArray token = LogIn(net, s.Port, QStringLiteral("lena"), QStringLiteral("Lena-pw-1"));
    ASSERT_FALSE(token.isEmpty());
    const auto prepare = [&] {
        return Post(net, s.Port, QStringLiteral("/TNbServerMethodsLOG/PrepareQuery"), token,
                    {{"params", QJsonArray{"cid", "LOG.Recent"}}, {"bind", QJsonObject{{"limit", 10000}}}});
    };
    ASSERT_EQ(prepare().Status, 200);
    // One answer read whole first: the catalogue's statements are in place.
    {
        auto r = SlowReader(s.Port, token, "127.0.0.1", "TNbServerMethodsLOG");
        ASSERT_TRUE(r);
        r->setReadBufferSize(0);
        QByteArray all;
        ASSERT_TRUE(WaitUntil([&] {
            all += r->readAll();
            return all.endsWith("\"complete\":true}");
        }));
    }
    const double before = StatusMB(p->processId(), "VmRSS:");
    ASSERT_GT(before, 0);
    std::vector<std::unique_ptr<QTcpSocket>> readers;
    double held = 0;
    for (int i = 0; i < 800 && held < 256; ++i) {
        ASSERT_EQ(prepare().Status, 200);
        readers.push_back(
            SlowReader(s.Port, token, i % 2 == 0 ? "127.0.0.2" : "127.0.0.3", "TNbServerMethodsLOG", true));
        ASSERT_TRUE(readers.back());
        if (i % 50 == 49)
            held = StatusMB(p->processId(), "VmRSS:") - before;
    }
    // Every fetch has its answer or its refusal.
    ASSERT_TRUE(WaitUntil([&] { return Started(readers) == int(readers.size()); }))
        << Started(readers) << " of " << readers.size() << " answered";
    int refusedCount = 0;
    for (const auto &r : readers)
        refusedCount += r->peek(12) == "HTTP/1.1 503";
    held = StatusMB(p->processId(), "VmRSS:") - before;
    EXPECT_EQ(readers.size(), 800u);
    // The bound, and what the heap keeps of the answers built meanwhile (the
    // service's heap keeps up to 64 MB of what it has freed).
    EXPECT_LT(held, 16 + 64) << "800 unread answers hold " << held << " MB (" << refusedCount << " refused)";
    // Most are refused: one answer fits the bound at a time, and another
    // only once the system has taken the waiting ones' bytes into the
    // readers' sockets. On a busy machine the fetches come more slowly and
    // more of them find room (693 of 800 refused in a sanitized run on a
    // loaded machine, 797 alone).
    EXPECT_GT(refusedCount, 400);
    EXPECT_GE(LogCount(s, "the answers waiting for their readers are at their bound"), 1);
    // Readers that take their answers are answered again.
    readers.clear();
    ASSERT_EQ(prepare().Status, 200);
    auto r = SlowReader(s.Port, token, "127.0.0.1", "TNbServerMethodsLOG");
    ASSERT_TRUE(r);
    r->setReadBufferSize(0);
    QByteArray all;
    EXPECT_TRUE(WaitUntil([&] {
        all += r->readAll();
        return all.startsWith("HTTP/1.1 200") && all.endsWith("\"complete\":true}");
    })) << all.left(200).toStdString();
    p->terminate();
    p->waitForFinished(10000);
}

// Forty wrong logins of one user name sent at once are checked no more often
// than the limit of failures (5); the rest are refused, and so is the right
// password after them. The same for the portal login.
TEST_F(CloudLimits, WrongLoginsSentAtOnceAreCheckedNoMoreOftenThanTheLimit)
{
    QString out;
    ASSERT_EQ(
        cloudtest::runAdmin({QStringLiteral("add-user"), QStringLiteral("jack")}, QStringLiteral("Jack-pw-1"), &out), 0)
        << out.toStdString();
    ASSERT_EQ(cloudtest::runAdmin({QStringLiteral("add-portal"), QStringLiteral("45"), QStringLiteral("Burst team"),
                                   QStringLiteral("private")},
                                  {}, &out),
              0)
        << out.toStdString();
    ASSERT_EQ(cloudtest::runAdmin({QStringLiteral("add-portal-user"), QStringLiteral("45"), QStringLiteral("kate"),
                                   QStringLiteral("c4d5e6f7-0a1b-4c2d-9e3f-4a5b6c7d8e9f")},
                                  QStringLiteral("Kate-pw-1"), &out),
              0)
        << out.toStdString();
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s = Instance({}, p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    QNetworkAccessManager net;
    const QByteArray session = LogIn(net, s.Port, QStringLiteral("KvPublic"), QString());
    ASSERT_FALSE(session.isEmpty());
    struct TCase
    {
        const char *What;
        const char *Path;
        std::function<QJsonObject(const QString &)> Body; // of a login with that password
        QByteArray Token;
        std::function<bool(const TAnswer &)> Checked; // the answer of a login whose password was checked
    };
    const TCase cases[] = {
        {"the service's login",
         "/session",
         [](const QString &APassword) {
             return QJsonObject{{"user", "jack"}, {"password", APassword}};
         },
         {},
         [](const TAnswer &A) { return A.Status == 401; }},
        {"the portal's login", "/TNbServerMethodsTOC/Login",
         [](const QString &APassword) {
             return QJsonObject{{"params", QJsonArray{"cid", 45, "kate", APassword}}};
         },
         session, [](const TAnswer &A) { return A.Status == 200 && Json(A).value("result").toString() == "0"; }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        std::vector<std::unique_ptr<QTcpSocket>> logins;
        for (int i = 0; i < 40; ++i) {
            logins.push_back(std::make_unique<QTcpSocket>());
            logins.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(s.Port));
            ASSERT_TRUE(logins.back()->waitForConnected(10000));
        }
        for (int i = 0; i < 40; ++i) {
            const QByteArray body =
                QJsonDocument(c.Body(QStringLiteral("Wrong-%1").arg(i))).toJson(QJsonDocument::Compact);
            logins[size_t(i)]->write(QByteArray("POST /nb/v1") + c.Path
                                     + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                     + (c.Token.isEmpty() ? QByteArray() : "X-Nb-Session: " + c.Token + "\r\n")
                                     + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
        std::vector<QByteArray> got(40);
        auto answer = [&](size_t AIndex) -> TAnswer {
            const QByteArray &g = got[AIndex];
            const qsizetype end = g.indexOf("\r\n\r\n");
            if (end < 0)
                return {};
            qint64 length = -1;
            for (const QByteArray &line : g.left(end).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (length < 0 || g.size() < end + 4 + length)
                return {};
            return {g.mid(9, 3).toInt(), g.mid(end + 4, length)};
        };
        ASSERT_TRUE(WaitUntil([&] {
            bool all = true;
            for (size_t i = 0; i < logins.size(); ++i) {
                got[i] += logins[i]->readAll();
                all = all && answer(i).Status != 0;
            }
            return all;
        }));
        int checked = 0, refused = 0;
        for (size_t i = 0; i < logins.size(); ++i) {
            const TAnswer a = answer(i);
            checked += c.Checked(a);
            refused += a.Status == 429;
        }
        EXPECT_LE(checked, 5);
        EXPECT_GE(checked, 1);
        EXPECT_EQ(checked + refused, 40);
        const TAnswer right =
            Post(net, s.Port, QString::fromLatin1(c.Path), c.Token,
                 c.Body(c.Token.isEmpty() ? QStringLiteral("Jack-pw-1") : QStringLiteral("Kate-pw-1")));
        EXPECT_EQ(right.Status, 429) << right.Body.toStdString();
    }
    p->terminate();
    p->waitForFinished(10000);
}

// Right logins of one user name sent at once, more of them than the limit of
// failures (the public user from many machines): while the first are being
// checked the others wait for them instead of being refused, and every one
// gets a session of its own.
TEST_F(CloudLimits, RightLoginsSentAtOnceBeyondTheLimitAllGetASession)
{
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s = Instance({}, p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    const int n = 24;
    std::vector<std::unique_ptr<QTcpSocket>> logins;
    for (int i = 0; i < n; ++i) {
        logins.push_back(std::make_unique<QTcpSocket>());
        logins.back()->connectToHost(QStringLiteral("127.0.0.1"), quint16(s.Port));
        ASSERT_TRUE(logins.back()->waitForConnected(10000));
    }
    // All sent before any answer is read.
    const QByteArray body =
        QJsonDocument(QJsonObject{{"user", "KvPublic"}, {"password", ""}}).toJson(QJsonDocument::Compact);
    for (auto &l : logins) {
        l->write("POST /nb/v1/session HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
                 + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        l->flush();
    }
    std::vector<QByteArray> got(logins.size());
    auto answer = [&](size_t AIndex) -> TAnswer {
        const QByteArray &g = got[AIndex];
        const qsizetype end = g.indexOf("\r\n\r\n");
        if (end < 0)
            return {};
        qint64 length = -1;
        for (const QByteArray &line : g.left(end).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (length < 0 || g.size() < end + 4 + length)
            return {};
        return {g.mid(9, 3).toInt(), g.mid(end + 4, length)};
    };
    ASSERT_TRUE(WaitUntil([&] {
        bool all = true;
        for (size_t i = 0; i < logins.size(); ++i) {
            got[i] += logins[i]->readAll();
            all = all && answer(i).Status != 0;
        }
        return all;
    }));
    QSet<QString> tokens;
    for (size_t i = 0; i < logins.size(); ++i) {
        const TAnswer a = answer(i);
        EXPECT_EQ(a.Status, 200) << a.Body.toStdString();
        tokens.insert(Json(a).value("token").toString());
    }
    tokens.remove(QString());
    EXPECT_EQ(tokens.size(), n);
    p->terminate();
    p->waitForFinished(10000);
}

// add-grid killed at random moments while it stores a grid (a surface and a
// 3D grid, ten times each) leaves the catalogue whole: every grid entry it
// lists has its grid, which the service serves.
TEST_F(CloudLimits, AnAddGridKilledOnTheWayLeavesTheCatalogueWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A surface of 500 x 400 nodes and a 3D grid of 120 x 100 x 60.
    const QString surface = dir.filePath(QStringLiteral("surface.grd")), volume = dir.filePath(QStringLiteral("v.grd"));
    {
        QFile f(surface);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray text = "DSAA\n500 400\n0 4990\n0 3990\n0 1\n";
        for (int j = 0; j < 400; ++j)
            for (int i = 0; i < 500; ++i)
                text += QByteArray::number(double((i * 7 + j * 3) % 101) / 100.0) + (i == 499 ? "\n" : " ");
        f.write(text);
        QFile g(volume);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(Grid3D(120, 100, 60, 10, 10, 2));
    }
    const QString catalogue = cloudtest::service().Catalogue;
    const auto run = [&](const QString &AName, const QString &AFile, int AKillAfterMs, bool &AKilled) {
        const QString entry = dir.filePath(AName + QStringLiteral(".json"));
        QFile f(entry);
        if (!f.open(QIODevice::WriteOnly))
            return qint64(-1);
        f.write(QJsonDocument(QJsonObject{{"DataType", AFile == volume ? "Grid3D" : "Grid2D"},
                                          {"DataName", AName},
                                          {"DataVersion", 1},
                                          {"EPSG", 25832}})
                    .toJson());
        f.close();
        QProcess add;
        add.setProgram(cloudtest::programPath());
        add.setArguments(AdminArgs(QStringLiteral("add-grid"), catalogue) << entry << AFile);
        QElapsedTimer took;
        took.start();
        add.start();
        if (!add.waitForStarted(10000))
            return qint64(-1);
        AKilled = AKillAfterMs >= 0 && !add.waitForFinished(AKillAfterMs);
        if (AKilled)
            add.kill();
        add.waitForFinished(120000);
        return took.elapsed();
    };
    // A whole run of each gives the time over which the kills are spread.
    bool killed = false;
    const qint64 surfaceTakes = run(QStringLiteral("Killed grid whole 2D"), surface, -1, killed);
    const qint64 volumeTakes = run(QStringLiteral("Killed grid whole 3D"), volume, -1, killed);
    ASSERT_GT(surfaceTakes, 0);
    ASSERT_GT(volumeTakes, 0);
    const quint32 seed = QRandomGenerator::global()->generate();
    SCOPED_TRACE(seed);
    QRandomGenerator random(seed);
    int kills = 0;
    for (int i = 0; i < 20; ++i) {
        const bool is3D = i % 2 == 1;
        const qint64 takes = is3D ? volumeTakes : surfaceTakes;
        const int at = int(random.bounded(int(takes)));
        run(QStringLiteral("Killed grid %1").arg(i), is3D ? volume : surface, at, killed);
        kills += killed;
    }
    EXPECT_GT(kills, 0);
    // Every grid entry has its grid.
    QString err;
    const QStringList orphans =
        Sql(catalogue,
            {QStringLiteral("SELECT t.dataname FROM nb_toc t LEFT JOIN nb_grids g ON g.tocid = t.id WHERE "
                            "t.srcdrivername = 'File' AND g.tocid IS NULL")},
            &err);
    ASSERT_TRUE(err.isEmpty()) << err.toStdString();
    EXPECT_TRUE(orphans.isEmpty()) << orphans.join('|').toStdString();
    const QStringList listed =
        Sql(catalogue, {QStringLiteral("SELECT datatype || '|' || dataname FROM nb_toc WHERE dataname LIKE 'Killed "
                                       "grid %' ORDER BY dataname")});
    EXPECT_GE(listed.size(), 2);
    auto conn = Connected(cloudtest::service().Port, QStringLiteral("KvPublic"), QString());
    const QString grd = QStringLiteral("TNbServerMethodsGRD");
    for (const QString &l : listed) {
        SCOPED_TRACE(l.toStdString());
        ASSERT_TRUE(conn->Call(grd, QStringLiteral("OpenSource"),
                               {QStringLiteral("cid"), l.section('|', 0, 0), l.section('|', 1), 1})
                        .value(QStringLiteral("result"))
                        .toBool());
        qint64 size = 0;
        const QByteArray bytes =
            conn->CallStream(grd, QStringLiteral("GetGrid"), {QStringLiteral("cid"), 0, 0, 0, 0, 0}, 1 << 28, size);
        EXPECT_GT(size, 0);
        EXPECT_TRUE(bytes.startsWith(l.startsWith(QLatin1String("Grid3D")) ? "GRD3" : "DSAA"));
    }
}

// A grid whose node spacing is no sensible positive number (1e-300, nodes
// that run together at their coordinates, a span past the largest number) is
// refused with the reason and nothing is stored; an ordinary one is stored.
TEST_F(CloudLimits, AGridWhoseSpacingIsNoSensibleNumberIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray nodes = "0 0 0\n0 1 0\n0 0 0\n";
    struct TCase
    {
        const char *What;
        QByteArray File;
        const char *Refusal; // nullptr: stored
    };
    const TCase cases[] = {
        {"3 x 3 nodes over 0..2e-300", "DSAA\n3 3\n0 2e-300\n0 2e-300\n0 1\n" + nodes, "in x the node spacing 1e-300"},
        {"a spacing of 5e-13 in y", "DSAA\n3 3\n0 2\n5 5.000000000001\n0 1\n" + nodes, "in y the node spacing"},
        {"nodes that run together at 1e20", "DSAA\n3 3\n1e20 100000000000000065536\n0 2\n0 1\n" + nodes,
         "in x the node spacing"},
        {"a span past the largest number", "DSAA\n3 3\n-1e308 1e308\n0 2\n0 1\n" + nodes, "in x the node spacing inf"},
        {"a 3D grid of layers 1e-300 apart", Grid3D(3, 3, 2, 1, 1, 1e-300), "in z the node spacing 1e-300"},
        {"an ordinary surface", "DSAA\n3 3\n0 2\n0 2\n0 1\n" + nodes, nullptr},
        {"an ordinary 3D grid", Grid3D(3, 3, 2, 1, 1, 0.5), nullptr},
    };
    int n = 0;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const QString name = QStringLiteral("Spacing case %1").arg(++n);
        const QString file = dir.filePath(QStringLiteral("case%1.grd").arg(n));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.File);
        f.close();
        QString out;
        const int code = cloudtest::runAdminOnEntry(
            QStringLiteral("add-grid"),
            QJsonObject{
                {"DataType", c.File.startsWith("GRD3") ? "Grid3D" : "Grid2D"}, {"DataName", name}, {"DataVersion", 1}},
            {file}, &out);
        const QStringList stored =
            Sql(cloudtest::service().Catalogue,
                {QStringLiteral("SELECT count(*) FROM nb_toc t JOIN nb_grids g ON g.tocid = t.id "
                                "WHERE t.dataname = '%1'")
                     .arg(name)});
        if (c.Refusal) {
            EXPECT_NE(code, 0);
            EXPECT_TRUE(out.contains(QLatin1String(c.Refusal))) << out.toStdString();
            EXPECT_TRUE(out.contains(QLatin1String("is not a sensible positive number"))) << out.toStdString();
            EXPECT_EQ(Sql(cloudtest::service().Catalogue,
                          {QStringLiteral("SELECT count(*) FROM nb_toc WHERE dataname = '%1'").arg(name)}),
                      QStringList{QStringLiteral("0")});
        } else {
            EXPECT_EQ(code, 0) << out.toStdString();
            EXPECT_EQ(stored, QStringList{QStringLiteral("1")});
        }
    }
}

} // namespace cloudlimits
