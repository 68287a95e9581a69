// Our cloud data service as its users and a hostile client meet it, through
// HTTP on loopback with the program's own client connection: the entries of
// a private portal are listed and opened by its users only; log lines are the
// user's own unless they administer; numbers of a request that do not fit
// are refused with the parameter's name; a served database's password is kept
// only protected with the service's key (an older catalogue's clear one is
// protected when the service starts; without the key nothing starts); failed
// logins are limited per user name and per address, and a slow login holds
// up nobody else; the rows of a read go out in pieces as they are read (the
// client reads them piece by piece and takes a cut answer for no answer),
// a long read holds up no other client nor ends the client's session by its
// idle timer (nor a query the client's caller makes while it waits), and a
// reader that takes no rows holds up its read, not the service's memory.
#include "CloudServiceFixture.h"

#include "dataset/kvClientDataSet.h"
#include "kvNbClient.h"
#include "kvNbServerMethods.h"
#include "kvTestServers.h"

#include "TestUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QString AdministratorRole = QStringLiteral("7a3e9c10-5b2d-4e6f-8a9b-1c2d3e4f5a6b");
const QString BasicRole = QStringLiteral("c4d5e6f7-0a1b-4c2d-9e3f-4a5b6c7d8e9f");
constexpr int PrivatePortal = 41;

// Rows of a statement on the catalogue (the first column of each).
QStringList CatalogueColumn(const QString &ASql)
{
    const kvtest::DbServer &pg = kvtest::postgresServer();
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cloudaccess_cat"));
        db.setHostName(pg.Host);
        db.setPort(pg.Port);
        db.setUserName(pg.User);
        db.setDatabaseName(cloudtest::service().Catalogue);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(ASql))
                while (q.next())
                    out << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cloudaccess_cat"));
    return out;
}

std::unique_ptr<TNbConnection> Connected(const QString &AUser, const QString &APassword, int APort = 0)
{
    auto c = std::make_unique<TNbConnection>();
    c->Connect(cloudtest::service().Host, APort ? APort : cloudtest::service().Port, AUser, APassword, 20000);
    return c;
}

// One column of the rows prepared on a server class.
QStringList Column(TNbConnection &AConnection, const QString &AClass, const QString &AField)
{
    QStringList out;
    const std::unique_ptr<TClientDataSet> rows = AConnection.FetchRows(AClass);
    const int field = rows->FindFieldIndex(AField);
    if (field < 0)
        return {QStringLiteral("no field ") + AField};
    for (rows->First(); !rows->Eof(); rows->Next())
        out << rows->AsString(field);
    return out;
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

// An answer of the service to a request made without the program's client.
struct TRawAnswer
{
    int Status = 0;
    QByteArray Body;
    QByteArray Header; // the header asked for
};

QNetworkRequest RawRequest(const QString &APath, const QByteArray &AToken, int APort = 0)
{
    QNetworkRequest req(QUrl(QStringLiteral("http://%1:%2/nb/v1%3")
                                 .arg(cloudtest::service().Host)
                                 .arg(APort > 0 ? APort : cloudtest::service().Port)
                                 .arg(APath)));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!AToken.isEmpty())
        req.setRawHeader("X-Nb-Session", AToken);
    return req;
}

TRawAnswer RawPost(QNetworkAccessManager &ANet, const QString &APath, const QByteArray &AToken,
                   const QJsonObject &ABody, const QByteArray &AHeader = {}, int APort = 0)
{
    std::unique_ptr<QNetworkReply> r(
        ANet.post(RawRequest(APath, AToken, APort), QJsonDocument(ABody).toJson(QJsonDocument::Compact)));
    QEventLoop loop;
    QObject::connect(r.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!r->isFinished())
        loop.exec();
    return {r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll(),
            AHeader.isEmpty() ? QByteArray() : r->rawHeader(AHeader)};
}

// Every borehole layer of the box of the fixture.
const QJsonObject EveryLayer{{"minx", 0.0}, {"maxx", 1e9}, {"miny", 0.0}, {"maxy", 1e9}, {"limit", 0}};

// The same box as the values a statement is bound with.
QVariantMap EveryLayerBinding()
{
    QVariantMap bind;
    for (auto it = EveryLayer.begin(); it != EveryLayer.end(); ++it)
        bind.insert(it.key(), it.value().toVariant());
    return bind;
}

// The box without a row limit, as the count statements are bound.
QVariantMap EveryLayerCountBinding()
{
    QVariantMap bind = EveryLayerBinding();
    bind.remove(QStringLiteral("limit"));
    return bind;
}

// Logs the client on to the test service as the public user, as the machine named.
bool LogInPublic(TekNbClient &AClient, const QString &AMachineID)
{
    AClient.MachineID = AMachineID;
    QString user = QStringLiteral("KvPublic"), password;
    return AClient.Login(cloudtest::service().Host, cloudtest::service().Port, user, password);
}

// A session of the public user with the borehole layers of a Jupiter
// dataset prepared on TNbServerMethodsDBX; its token (empty on failure).
QByteArray LayersPrepared(QNetworkAccessManager &ANet, const QString &ADataName, int APort = 0)
{
    const TRawAnswer login =
        RawPost(ANet, QStringLiteral("/session"), {}, {{"user", "KvPublic"}, {"password", ""}}, {}, APort);
    const QByteArray token = QJsonDocument::fromJson(login.Body).object().value("token").toString().toUtf8();
    if (token.isEmpty())
        return {};
    const TRawAnswer open = RawPost(ANet, QStringLiteral("/TNbServerMethodsDBX/OpenSource"), token,
                                    {{"params", QJsonArray{"raw", "Jupiter", ADataName, 1}}}, {}, APort);
    const TRawAnswer prepare =
        RawPost(ANet, QStringLiteral("/TNbServerMethodsDBX/PrepareQuery"), token,
                {{"params", QJsonArray{"raw", "Jupiter.WellLayers", 0}}, {"bind", EveryLayer}}, {}, APort);
    const auto yes = [](const TRawAnswer &A) {
        return A.Status == 200 && QJsonDocument::fromJson(A.Body).object().value("result").toBool();
    };
    return yes(open) && yes(prepare) ? token : QByteArray();
}

// The rows of a client dataset as text, one line a row.
QStringList RowsText(TClientDataSet &AData)
{
    QStringList out;
    for (AData.First(); !AData.Eof(); AData.Next()) {
        QStringList row;
        for (int i = 0; i < AData.FieldCount(); ++i)
            row << (AData.IsNull(i) ? QStringLiteral("<null>") : AData.AsString(i));
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

class CloudAccess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KV_REQUIRE_CLOUD_SERVICE();
        static const QString setupError = [] {
            QString out;
            const struct
            {
                QStringList Args;
                QString Stdin;
            } admin[] = {
                {{QStringLiteral("add-portal"), QString::number(PrivatePortal), QStringLiteral("Team"),
                  QStringLiteral("private")},
                 {}},
                {{QStringLiteral("add-portal"), QStringLiteral("43"), QStringLiteral("Open team"),
                  QStringLiteral("public")},
                 {}},
                {{QStringLiteral("add-user"), QStringLiteral("bob")}, QStringLiteral("b0b-Pw")},
                {{QStringLiteral("add-user"), QStringLiteral("carol")}, QStringLiteral("c4rol-Pw")},
                {{QStringLiteral("add-user"), QStringLiteral("dave")}, QStringLiteral("d4ve-Pw")},
                // The service users bob and dave have the rights of the portal
                // users of their names, as the membership rows name them.
                {{QStringLiteral("add-portal-user"), QString::number(PrivatePortal), QStringLiteral("bob"), BasicRole,
                  QStringLiteral("--service-user"), QStringLiteral("bob")},
                 QStringLiteral("b0b-Pw")},
                {{QStringLiteral("add-portal-user"), QStringLiteral("42"), QStringLiteral("dave"), AdministratorRole,
                  QStringLiteral("--service-user"), QStringLiteral("dave")},
                 QStringLiteral("d4ve-Pw")},
            };
            for (const auto &a : admin)
                if (cloudtest::runAdmin(a.Args, a.Stdin, &out) != 0)
                    return a.Args.join(' ') + QStringLiteral(": ") + out;
            const kvtest::DbServer &pg = kvtest::postgresServer();
            const QJsonObject entry{{"DataType", "Jupiter"},
                                    {"DataName", "Private wells"},
                                    {"DataVersion", 1},
                                    {"Description", "Boreholes of the team"},
                                    {"SrcDriverName", "Firebird"},
                                    {"SrcHostName", pg.Host},
                                    {"SrcPort", pg.Port},
                                    {"SrcDatabase", cloudtest::service().GerdaDatabase},
                                    {"SrcUserName", pg.User},
                                    {"EPSG", 25832},
                                    {"PortalId", PrivatePortal},
                                    {"MinX", 0},
                                    {"MaxX", 5000},
                                    {"MinY", 0},
                                    {"MaxY", 5000}};
            if (cloudtest::runAdminOnEntry(QStringLiteral("add-source"), entry, {}, &out) != 0)
                return QStringLiteral("add-source: ") + out;
            QJsonObject open = entry;
            open.insert("DataName", "Open wells");
            open.insert("PortalId", 43);
            if (cloudtest::runAdminOnEntry(QStringLiteral("add-source"), open, {}, &out) != 0)
                return QStringLiteral("add-source: ") + out;
            return QString();
        }();
        ASSERT_TRUE(setupError.isEmpty()) << setupError.toStdString();
    }
};

TEST_F(CloudAccess, APrivatePortalsEntriesAreListedAndOpenedByItsUsersOnly)
{
    struct TCase
    {
        const char *User;
        const char *Password;
        const char *PortalPassword; // the portal login of bob in this session (nullptr: none)
        bool Member;
    };
    for (const TCase &c : {TCase{"KvPublic", "", nullptr, false}, TCase{"carol", "c4rol-Pw", nullptr, false},
                           TCase{"dave", "d4ve-Pw", nullptr, false}, TCase{"KvPublic", "", "Wrong-pw-3", false},
                           TCase{"KvPublic", "", "b0b-Pw", true}, TCase{"bob", "b0b-Pw", nullptr, true}}) {
        SCOPED_TRACE(std::string(c.User)
                     + (c.PortalPassword ? std::string(" + portal login ") + c.PortalPassword : ""));
        auto conn = Connected(QString::fromLatin1(c.User), QString::fromLatin1(c.Password));
        const QString toc = QStringLiteral("TNbServerMethodsTOC");
        const QString priv = QStringLiteral("Private wells");
        if (c.PortalPassword) {
            const QString guid = conn->Call(toc, QStringLiteral("Login"),
                                            {QStringLiteral("cid"), PrivatePortal, QStringLiteral("bob"),
                                             QString::fromLatin1(c.PortalPassword)})
                                     .value(QStringLiteral("result"))
                                     .toString();
            EXPECT_EQ(guid.size() > 1, c.Member) << guid.toStdString();
        }
        // The listing of the selection dialog, in the private portal.
        ASSERT_TRUE(conn->Call(toc, QStringLiteral("PrepareQueryTOC"),
                               {QStringLiteral("Jupiter"), QString(), -1, false, QStringLiteral("cid"), QString(),
                                PrivatePortal})
                        .value(QStringLiteral("result"))
                        .toBool());
        const QStringList listed = Column(*conn, toc, QStringLiteral("Name"));
        EXPECT_TRUE(listed.contains(QStringLiteral("Jupiter test"))) << listed.join('|').toStdString();
        EXPECT_EQ(listed.contains(priv), c.Member) << listed.join('|').toStdString();
        // The named statements on the table of contents.
        struct TStatement
        {
            const char *Name;
            QVariantMap Bind;
            const char *Field;
        };
        const TStatement statements[] = {
            {"TOC.SelectGUI", {{QStringLiteral("datatype"), QStringLiteral("%")}}, "Name"},
            {"TOC.SelectAll", {{QStringLiteral("datatype"), QStringLiteral("Jup%")}}, "DataName"},
            {"TOC.Record",
             {{QStringLiteral("datatype"), QStringLiteral("Jupiter")},
              {QStringLiteral("dataname"), priv},
              {QStringLiteral("dataversion"), 1}},
             "DataName"},
            {"TOC.InExtent",
             {{QStringLiteral("minx"), 0},
              {QStringLiteral("miny"), 0},
              {QStringLiteral("maxx"), 9000},
              {QStringLiteral("maxy"), 9000}},
             "Name"},
        };
        for (const TStatement &st : statements) {
            SCOPED_TRACE(st.Name);
            ASSERT_TRUE(conn->Call(toc, QStringLiteral("PrepareQuery"), {QStringLiteral("cid"), st.Name}, st.Bind)
                            .value(QStringLiteral("result"))
                            .toBool());
            const QStringList names = Column(*conn, toc, QString::fromLatin1(st.Field));
            EXPECT_EQ(names.contains(priv), c.Member) << names.join('|').toStdString();
            // A public portal's entries are every user's.
            if (QLatin1String(st.Name) != QLatin1String("TOC.Record"))
                EXPECT_TRUE(names.contains(QStringLiteral("Open wells"))) << names.join('|').toStdString();
        }
        // The user the service binds itself cannot be sent.
        const auto [sentStatus, sentMessage] = Refusal([&] {
            conn->Call(toc, QStringLiteral("PrepareQuery"), {QStringLiteral("cid"), QStringLiteral("TOC.SelectAll")},
                       {{QStringLiteral("datatype"), QString()}, {QStringLiteral("nbuser"), QStringLiteral("bob")}});
        });
        EXPECT_EQ(sentStatus, 400);
        EXPECT_TRUE(sentMessage.contains(QLatin1String("takes no value \"nbuser\""))) << sentMessage.toStdString();
        // Opening the entry, and the names of its tables.
        const QString dbx = QStringLiteral("TNbServerMethodsDBX");
        const QJsonArray entry{QStringLiteral("cid"), QStringLiteral("Jupiter"), priv, 1};
        const auto [openStatus, openMessage] = Refusal([&] {
            EXPECT_TRUE(conn->Call(dbx, QStringLiteral("OpenSource"), entry).value(QStringLiteral("result")).toBool());
        });
        const auto [namesStatus, namesMessage] = Refusal([&] {
            EXPECT_TRUE(conn->Call(dbx, QStringLiteral("GetTableOrFieldNames"), QJsonArray(entry) << QString())
                            .value(QStringLiteral("result"))
                            .toString()
                            .contains(QLatin1String("BOREHOLE")));
        });
        for (const auto &[status, message] :
             {std::pair{openStatus, openMessage}, std::pair{namesStatus, namesMessage}}) {
            EXPECT_EQ(status, c.Member ? 200 : 403);
            if (!c.Member)
                EXPECT_EQ(message, QStringLiteral("The dataset \"Private wells\" is open only to the users of its "
                                                  "portal"));
        }
        if (c.Member) {
            ASSERT_TRUE(conn->Call(dbx, QStringLiteral("PrepareQuery"),
                                   {QStringLiteral("cid"), QStringLiteral("Jupiter.WellExtent"), 0})
                            .value(QStringLiteral("result"))
                            .toBool());
            EXPECT_EQ(conn->FetchRows(dbx)->RecordCount(), 1);
        }
    }
}

TEST_F(CloudAccess, LogLinesAreTheUsersOwnAndAllForAnAdministrator)
{
    // Lines of others: a refused login of an unknown name, a note of bob's.
    EXPECT_EQ(Refusal([] { Connected(QStringLiteral("mallory-x"), QStringLiteral("guess")); }).first, 401);
    {
        auto bob = Connected(QStringLiteral("bob"), QStringLiteral("b0b-Pw"));
        bob->Call(QStringLiteral("TNbServerMethodsLOG"), QStringLiteral("AddLogText"),
                  {QStringLiteral("cid"), QStringLiteral("a note of bob")});
    }
    auto carol = Connected(QStringLiteral("carol"), QStringLiteral("c4rol-Pw"));
    carol->Call(QStringLiteral("TNbServerMethodsLOG"), QStringLiteral("AddLogText"),
                {QStringLiteral("cid"), QStringLiteral("a note of carol")});
    const QString log = QStringLiteral("TNbServerMethodsLOG");
    auto recent = [&](TNbConnection &AConn, const QString &AField) {
        EXPECT_TRUE(AConn
                        .Call(log, QStringLiteral("PrepareQuery"),
                              {QStringLiteral("cid"), QStringLiteral("LOG.Recent")},
                              {{QStringLiteral("limit"), 100000}})
                        .value(QStringLiteral("result"))
                        .toBool());
        return Column(AConn, log, AField);
    };
    const QStringList carolsUsers = recent(*carol, QStringLiteral("UserName"));
    ASSERT_FALSE(carolsUsers.isEmpty());
    EXPECT_EQ(carolsUsers.filter(QRegularExpression(QStringLiteral("^carol$"))).size(), carolsUsers.size())
        << carolsUsers.join('|').toStdString();
    EXPECT_TRUE(recent(*carol, QStringLiteral("Text")).contains(QStringLiteral("a note of carol")));
    auto dave = Connected(QStringLiteral("dave"), QStringLiteral("d4ve-Pw"));
    const QStringList davesUsers = recent(*dave, QStringLiteral("UserName"));
    for (const char *u : {"mallory-x", "bob", "carol"})
        EXPECT_TRUE(davesUsers.contains(QString::fromLatin1(u))) << u;
    // Whether one administers is the service's to know, not the client's.
    const auto [status, message] = Refusal([&] {
        carol->Call(log, QStringLiteral("PrepareQuery"), {QStringLiteral("cid"), QStringLiteral("LOG.Recent")},
                    {{QStringLiteral("limit"), 10}, {QStringLiteral("nbadmin"), true}});
    });
    EXPECT_EQ(status, 400);
    EXPECT_TRUE(message.contains(QLatin1String("takes no value \"nbadmin\""))) << message.toStdString();
}

// The service's users and a portal's users are two lists of accounts: the
// rights of a portal user (a private portal's entries, the administrator's
// log lines) go to a session that logged in to the portal as that user, or
// to the service user the portal's membership row names; a service user who
// only shares the portal user's name (another account, another password)
// reads nothing private.
TEST_F(CloudAccess, ASameNamedUserOfTheOtherAccountListReadsNothingPrivate)
{
    constexpr int Guarded = 44;
    QString out;
    const struct
    {
        QStringList Args;
        QString Stdin;
    } admin[] = {
        {{QStringLiteral("add-portal"), QString::number(Guarded), QStringLiteral("Guarded team"),
          QStringLiteral("private")},
         {}},
        // frank of the portal administers it; frank of the service is someone else.
        {{QStringLiteral("add-portal-user"), QString::number(Guarded), QStringLiteral("frank"), AdministratorRole},
         QStringLiteral("Portal-frank-1")},
        {{QStringLiteral("add-user"), QStringLiteral("frank")}, QStringLiteral("Service-frank-2")},
        // gina and ivy of the service are named by the rows of portal users.
        {{QStringLiteral("add-portal-user"), QString::number(Guarded), QStringLiteral("gina.portal"), BasicRole,
          QStringLiteral("--service-user"), QStringLiteral("gina")},
         QStringLiteral("Portal-gina-1")},
        {{QStringLiteral("add-user"), QStringLiteral("gina")}, QStringLiteral("Service-gina-2")},
        {{QStringLiteral("add-portal-user"), QString::number(Guarded), QStringLiteral("ivy.portal"), AdministratorRole,
          QStringLiteral("--service-user"), QStringLiteral("ivy")},
         QStringLiteral("Portal-ivy-1")},
        {{QStringLiteral("add-user"), QStringLiteral("ivy")}, QStringLiteral("Service-ivy-2")},
        {{QStringLiteral("add-user"), QStringLiteral("hank")}, QStringLiteral("Service-hank-2")},
    };
    for (const auto &a : admin)
        ASSERT_EQ(cloudtest::runAdmin(a.Args, a.Stdin, &out), 0)
            << a.Args.join(' ').toStdString() << ": " << out.toStdString();
    const kvtest::DbServer &pg = kvtest::postgresServer();
    ASSERT_EQ(cloudtest::runAdminOnEntry(QStringLiteral("add-source"),
                                         QJsonObject{{"DataType", "Jupiter"},
                                                     {"DataName", "Guarded wells"},
                                                     {"DataVersion", 1},
                                                     {"SrcDriverName", "Firebird"},
                                                     {"SrcHostName", pg.Host},
                                                     {"SrcPort", pg.Port},
                                                     {"SrcDatabase", cloudtest::service().GerdaDatabase},
                                                     {"SrcUserName", pg.User},
                                                     {"EPSG", 25832},
                                                     {"PortalId", Guarded},
                                                     {"MinX", 0},
                                                     {"MaxX", 5000},
                                                     {"MinY", 0},
                                                     {"MaxY", 5000}},
                                         {}, &out),
              0)
        << out.toStdString();
    // A line of another user in the log.
    Connected(QStringLiteral("hank"), QStringLiteral("Service-hank-2"))
        ->Call(QStringLiteral("TNbServerMethodsLOG"), QStringLiteral("AddLogText"),
               {QStringLiteral("cid"), QStringLiteral("a note of hank")});

    struct TCase
    {
        const char *User;
        const char *Password;
        const char *PortalLogin; // frank's portal password, logged in to with this session (nullptr: none)
        bool Private;            // reads the portal's entries
        bool OthersLines;        // reads the log lines of other users
    };
    const QString toc = QStringLiteral("TNbServerMethodsTOC"), dbx = QStringLiteral("TNbServerMethodsDBX"),
                  log = QStringLiteral("TNbServerMethodsLOG"), guarded = QStringLiteral("Guarded wells");
    for (const TCase &c :
         {TCase{"frank", "Service-frank-2", nullptr, false, false},
          TCase{"gina", "Service-gina-2", nullptr, true, false}, TCase{"ivy", "Service-ivy-2", nullptr, true, true},
          TCase{"frank", "Service-frank-2", "Portal-frank-1", true, false},
          TCase{"KvPublic", "", "Portal-frank-1", true, false}}) {
        SCOPED_TRACE(std::string(c.User) + (c.PortalLogin ? " logged in to the portal as frank" : ""));
        auto conn = Connected(QString::fromLatin1(c.User), QString::fromLatin1(c.Password));
        if (c.PortalLogin)
            EXPECT_GT(conn->Call(toc, QStringLiteral("Login"),
                                 {QStringLiteral("cid"), Guarded, QStringLiteral("frank"),
                                  QString::fromLatin1(c.PortalLogin)})
                          .value(QStringLiteral("result"))
                          .toString()
                          .size(),
                      1);
        ASSERT_TRUE(
            conn->Call(toc, QStringLiteral("PrepareQueryTOC"),
                       {QStringLiteral("Jupiter"), QString(), -1, false, QStringLiteral("cid"), QString(), Guarded})
                .value(QStringLiteral("result"))
                .toBool());
        EXPECT_EQ(Column(*conn, toc, QStringLiteral("Name")).contains(guarded), c.Private);
        ASSERT_TRUE(conn->Call(toc, QStringLiteral("PrepareQuery"), {QStringLiteral("cid"), "TOC.SelectAll"},
                               {{QStringLiteral("datatype"), QStringLiteral("Jupiter")}})
                        .value(QStringLiteral("result"))
                        .toBool());
        EXPECT_EQ(Column(*conn, toc, QStringLiteral("DataName")).contains(guarded), c.Private);
        const auto [status, message] = Refusal([&] {
            conn->Call(dbx, QStringLiteral("OpenSource"),
                       {QStringLiteral("cid"), QStringLiteral("Jupiter"), guarded, 1});
        });
        EXPECT_EQ(status, c.Private ? 200 : 403) << message.toStdString();
        ASSERT_TRUE(conn->Call(log, QStringLiteral("PrepareQuery"),
                               {QStringLiteral("cid"), QStringLiteral("LOG.Recent")}, {{QStringLiteral("limit"), 1000}})
                        .value(QStringLiteral("result"))
                        .toBool());
        const QStringList users = Column(*conn, log, QStringLiteral("UserName"));
        EXPECT_EQ(users.contains(QStringLiteral("hank")), c.OthersLines) << users.join('|').toStdString();
    }
}

TEST_F(CloudAccess, NumbersThatDoNotFitAreRefusedWithTheParametersName)
{
    auto conn = Connected(QStringLiteral("KvPublic"), QString());
    const QString dbx = QStringLiteral("TNbServerMethodsDBX"), toc = QStringLiteral("TNbServerMethodsTOC"),
                  grd = QStringLiteral("TNbServerMethodsGRD");
    ASSERT_TRUE(conn->Call(dbx, QStringLiteral("OpenSource"),
                           {QStringLiteral("cid"), QStringLiteral("Jupiter"), QStringLiteral("Jupiter test"), 1})
                    .value(QStringLiteral("result"))
                    .toBool());
    ASSERT_TRUE(conn->Call(grd, QStringLiteral("OpenSource"),
                           {QStringLiteral("cid"), QStringLiteral("Grid2D"), QStringLiteral("Terrain"), 1})
                    .value(QStringLiteral("result"))
                    .toBool());
    const auto open = [](const QJsonValue &AVersion) {
        return QJsonArray{QStringLiteral("cid"), QStringLiteral("Jupiter"), QStringLiteral("Jupiter test"), AVersion};
    };
    struct TCase
    {
        const char *What;
        QString Class, Method;
        QJsonArray Params;
        QVariantMap Bind;
        const char *Message;
    };
    const TCase cases[] = {
        {"a version of 1e300", dbx, QStringLiteral("OpenSource"), open(1e300), {}, "The data version (parameter 4)"},
        {"a version of -1e300", dbx, QStringLiteral("OpenSource"), open(-1e300), {}, "The data version"},
        {"a version past 32 bits", dbx, QStringLiteral("OpenSource"), open(2147483648.0), {}, "The data version"},
        {"a fraction", dbx, QStringLiteral("OpenSource"), open(1.5), {}, "The data version"},
        {"a version as text", dbx, QStringLiteral("OpenSource"), open(QStringLiteral("1")), {}, "The data version"},
        {"no version",
         dbx,
         QStringLiteral("GetTableOrFieldNames"),
         {QStringLiteral("cid"), QStringLiteral("Jupiter"), QStringLiteral("Jupiter test")},
         {},
         "The data version"},
        {"a query kind of 1e300",
         dbx,
         QStringLiteral("PrepareQuery"),
         {QStringLiteral("cid"), QStringLiteral("Jupiter.WellExtent"), 1e300},
         {},
         "The query kind (parameter 3)"},
        {"a limit of 1e300",
         dbx,
         QStringLiteral("PrepareQuery"),
         {QStringLiteral("cid"), QStringLiteral("Jupiter.WellLayers"), 0},
         {{QStringLiteral("minx"), 0},
          {QStringLiteral("maxx"), 1},
          {QStringLiteral("miny"), 0},
          {QStringLiteral("maxy"), 1},
          {QStringLiteral("limit"), 1e300}},
         "\"limit\" must be a whole number"},
        {"a portal of 1e300",
         toc,
         QStringLiteral("PrepareQueryTOC"),
         {QString(), QString(), -1, false, QStringLiteral("cid"), QString(), 1e300},
         {},
         "The portal id (parameter 7)"},
        {"a TOC version of -1e300",
         toc,
         QStringLiteral("PrepareQueryTOC"),
         {QString(), QString(), -1e300, false, QStringLiteral("cid"), QString(), 0},
         {},
         "The data version"},
        {"a role's portal of 1e300",
         toc,
         QStringLiteral("GetUserRole"),
         {QStringLiteral("cid"), QStringLiteral("guid"), 1e300},
         {},
         "The portal id"},
        {"a login's portal of 1e300",
         toc,
         QStringLiteral("Login"),
         {QStringLiteral("cid"), 1e300, QStringLiteral("bob"), QStringLiteral("b0b-Pw")},
         {},
         "The portal id"},
        {"a box of text",
         grd,
         QStringLiteral("GetGrid"),
         {QStringLiteral("cid"), QStringLiteral("x"), 1, 2, 3, 0},
         {},
         "The minimum x (parameter 2)"},
        {"a box without its last value",
         grd,
         QStringLiteral("GetGrid"),
         {QStringLiteral("cid"), 1, 2, 3},
         {},
         "The maximum y (parameter 5)"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const auto [status, message] = Refusal([&] { conn->Call(c.Class, c.Method, c.Params, c.Bind); });
        EXPECT_EQ(status, 400);
        EXPECT_TRUE(message.contains(QLatin1String(c.Message))) << message.toStdString();
    }
    // Boxes of huge but finite numbers: the whole grid, or no cell.
    struct TBox
    {
        double MinX, MaxX, MinY, MaxY;
        const char *Header; // nullptr: no cell
    };
    for (const TBox &b :
         {TBox{-1e300, 1e300, -1e300, 1e300, "DSAA\n41 31\n"}, TBox{1e300, 1.5e300, 1e300, 1.5e300, nullptr},
          TBox{-1.5e300, -1e300, -1.5e300, -1e300, nullptr},
          TBox{-1.7e308, 1.7e308, 6095000, 6096000, "DSAA\n41 3\n"}}) {
        SCOPED_TRACE(b.MinX);
        qint64 size = 0;
        const QByteArray grid = conn->CallStream(
            grd, QStringLiteral("GetGrid"), {QStringLiteral("cid"), b.MinX, b.MaxX, b.MinY, b.MaxY, 0}, 1 << 24, size);
        if (b.Header)
            EXPECT_TRUE(grid.startsWith(b.Header)) << grid.left(30).toStdString();
        else
            EXPECT_TRUE(grid.isEmpty()) << grid.left(30).toStdString();
    }
    // The service still answers, and a proper version opens.
    EXPECT_TRUE(conn->Call(dbx, QStringLiteral("OpenSource"), open(1)).value(QStringLiteral("result")).toBool());
}

TEST_F(CloudAccess, AServedDatabasesPasswordIsKeptOnlyProtected)
{
    const kvtest::DbServer &pg = kvtest::postgresServer();
    const QJsonObject entry{{"DataType", "Jupiter"},
                            {"DataName", "Protected wells"},
                            {"DataVersion", 1},
                            {"SrcDriverName", "Firebird"},
                            {"SrcHostName", pg.Host},
                            {"SrcPort", pg.Port},
                            {"SrcDatabase", cloudtest::service().GerdaDatabase},
                            {"SrcUserName", pg.User},
                            {"EPSG", 25832},
                            {"MinX", 0},
                            {"MaxX", 5000},
                            {"MinY", 0},
                            {"MaxY", 5000}};
    const QString stored = QStringLiteral("SELECT srcpassword FROM nb_toc WHERE dataname = 'Protected wells'");
    QString out;
    qputenv("KV_NB_SOURCE_PASSWORD", "Pg-Secret-42");
    const int added = cloudtest::runAdminOnEntry(QStringLiteral("add-source"), entry, {}, &out);
    ASSERT_EQ(added, 0) << out.toStdString();
    QStringList kept = CatalogueColumn(stored);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].startsWith(QLatin1String("nbpw1:"))) << kept[0].toStdString();
    EXPECT_FALSE(kept[0].contains(QLatin1String("Pg-Secret-42")));
    const QString once = kept[0];
    // Served as before.
    auto wellsOpen = [](int APort) {
        auto conn = Connected(QStringLiteral("KvPublic"), QString(), APort);
        const QString dbx = QStringLiteral("TNbServerMethodsDBX");
        conn->Call(dbx, QStringLiteral("OpenSource"),
                   {QStringLiteral("cid"), QStringLiteral("Jupiter"), QStringLiteral("Protected wells"), 1});
        conn->Call(dbx, QStringLiteral("PrepareQuery"),
                   {QStringLiteral("cid"), QStringLiteral("Jupiter.WellExtent"), 0});
        return conn->FetchRows(dbx)->RecordCount();
    };
    EXPECT_EQ(wellsOpen(0), 1);

    // Without the key, or with a key file that is no key, nothing is stored
    // and the service does not start.
    QTemporaryDir dir;
    const QString shortKey = dir.filePath(QStringLiteral("short.key"));
    {
        QFile f(shortKey);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
    }
    struct TKeyCase
    {
        const char *What;
        QString File;
        const char *Message;
    };
    for (const TKeyCase &k :
         {TKeyCase{"no key file named", QString(), "the service's key file is not given"},
          TKeyCase{"a missing key file", dir.filePath(QStringLiteral("missing.key")), "cannot be read"},
          TKeyCase{"a key file of 10 bytes", shortKey, "holds fewer than 32 bytes"}}) {
        SCOPED_TRACE(k.What);
        EXPECT_NE(cloudtest::runAdminOnEntry(QStringLiteral("add-source"), entry,
                                             {QStringLiteral("--secret-file"), k.File}, &out),
                  0);
        EXPECT_TRUE(out.contains(QLatin1String(k.Message))) << out.toStdString();
        std::unique_ptr<QProcess> p;
        const cloudtest::Service s = cloudtest::startInstance({QStringLiteral("--secret-file"), k.File}, p);
        EXPECT_FALSE(s.Ok);
        QFile log(s.StderrFile);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains(k.Message));
    }
    qunsetenv("KV_NB_SOURCE_PASSWORD");
    EXPECT_EQ(CatalogueColumn(stored), QStringList{once});

    // A clear password of an older catalogue is protected when the service
    // starts, and the entry is served as before.
    CatalogueColumn(QStringLiteral("UPDATE nb_toc SET srcpassword = 'Old-clear-77' WHERE dataname = 'Protected "
                                   "wells' RETURNING id"));
    ASSERT_EQ(CatalogueColumn(stored), QStringList{QStringLiteral("Old-clear-77")});
    {
        std::unique_ptr<QProcess> p;
        const cloudtest::Service s = cloudtest::startInstance({}, p);
        ASSERT_TRUE(s.Ok) << s.Error.toStdString();
        kept = CatalogueColumn(stored);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_TRUE(kept[0].startsWith(QLatin1String("nbpw1:"))) << kept[0].toStdString();
        QFile log(s.StderrFile);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray said = log.readAll();
        EXPECT_TRUE(said.contains("1 stored password(s)")) << said.toStdString();
        EXPECT_FALSE(said.contains("Old-clear-77"));
        EXPECT_EQ(wellsOpen(s.Port), 1);
        p->terminate();
        p->waitForFinished(5000);
    }
    // Another service's key does not open it: the dataset is unavailable,
    // with the reason in the service's log only.
    {
        const QString otherKey = dir.filePath(QStringLiteral("other.key"));
        QFile f(otherKey);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(40, 'k'));
        f.close();
        std::unique_ptr<QProcess> p;
        const cloudtest::Service s = cloudtest::startInstance({QStringLiteral("--secret-file"), otherKey}, p);
        ASSERT_TRUE(s.Ok) << s.Error.toStdString();
        const auto [status, message] = Refusal([&] { wellsOpen(s.Port); });
        EXPECT_EQ(status, 503);
        EXPECT_TRUE(message.contains(QLatin1String("not available"))) << message.toStdString();
        p->terminate();
        p->waitForFinished(5000);
        QFile log(s.StderrFile);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains("does not open with the service's key"));
    }
}

TEST_F(CloudAccess, FailedLoginsAreLimitedPerUserNameAndPerAddress)
{
    QString out;
    ASSERT_EQ(
        cloudtest::runAdmin({QStringLiteral("add-user"), QStringLiteral("erin")}, QStringLiteral("3rin-Pw"), &out), 0)
        << out.toStdString();
    std::unique_ptr<QProcess> p;
    const cloudtest::Service s = cloudtest::startInstance({}, p);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    auto login = [&](const QString &AUser, const QString &APassword) {
        return Refusal([&] { Connected(AUser, APassword, s.Port); });
    };
    int failures = 0;
    for (int i = 0; i < 5; ++i, ++failures)
        EXPECT_EQ(login(QStringLiteral("erin"), QStringLiteral("Guess-%1").arg(i)).first, 401);
    // Now even the right password waits; other names do not.
    const auto [erinStatus, erinMessage] = login(QStringLiteral("erin"), QStringLiteral("3rin-Pw"));
    EXPECT_EQ(erinStatus, 429);
    EXPECT_TRUE(erinMessage.startsWith(QLatin1String("Too many failed logins for this user name: try again in")))
        << erinMessage.toStdString();
    EXPECT_EQ(login(QStringLiteral("alice"), QStringLiteral("s3cret-Pw")).first, 200);
    // Many names from one address.
    for (; failures < 20; ++failures)
        EXPECT_EQ(login(QStringLiteral("nobody-%1").arg(failures), QStringLiteral("x")).first, 401);
    const auto [aliceStatus, aliceMessage] = login(QStringLiteral("alice"), QStringLiteral("s3cret-Pw"));
    EXPECT_EQ(aliceStatus, 429);
    EXPECT_TRUE(aliceMessage.contains(QLatin1String("from this address"))) << aliceMessage.toStdString();
    p->terminate();
    p->waitForFinished(5000);
    // The other instance counts its own failures.
    EXPECT_EQ(Refusal([] { Connected(QStringLiteral("erin"), QStringLiteral("3rin-Pw")); }).first, 200);
    QFile log(s.StderrFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray said = log.readAll();
    EXPECT_FALSE(said.contains("3rin-Pw"));
    EXPECT_FALSE(said.contains("Guess-"));
}

// A login whose password hash is slow (a user stored with many iterations)
// holds up no other client: their requests are answered meanwhile.
TEST_F(CloudAccess, ASlowLoginHoldsUpNoOtherClient)
{
    QString out;
    ASSERT_EQ(cloudtest::runAdmin({QStringLiteral("add-user"), QStringLiteral("slowpoke")}, QStringLiteral("x"), &out),
              0)
        << out.toStdString();
    // Some 4 s of hashing a login on a quick core (a million rounds took 0.3 s, as long as the wait below).
    CatalogueColumn(
        QStringLiteral("UPDATE nb_users SET iterations = 12000000 WHERE username = 'slowpoke' RETURNING 1"));
    auto conn = Connected(QStringLiteral("KvPublic"), QString());
    QNetworkAccessManager logins;
    std::vector<std::unique_ptr<QNetworkReply>> pending;
    int loginsDone = 0;
    QNetworkRequest req(QUrl(
        QStringLiteral("http://%1:%2/nb/v1/session").arg(cloudtest::service().Host).arg(cloudtest::service().Port)));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    for (int i = 0; i < 3; ++i) {
        pending.emplace_back(logins.post(req, QByteArrayLiteral("{\"user\":\"slowpoke\",\"password\":\"wrong\"}")));
        QObject::connect(pending.back().get(), &QNetworkReply::finished, [&loginsDone] { ++loginsDone; });
    }
    // The logins reach the service first.
    QEventLoop wait;
    QTimer::singleShot(300, &wait, &QEventLoop::quit);
    wait.exec();
    ASSERT_EQ(loginsDone, 0) << "the hash was not slow enough to show anything";
    QElapsedTimer clock;
    clock.start();
    const QString names =
        conn->Call(QStringLiteral("TNbServerMethodsTOC"), QStringLiteral("GetPortalNames"), {QStringLiteral("cid")})
            .value(QStringLiteral("result"))
            .toString();
    const int doneWhenAnswered = loginsDone;
    EXPECT_TRUE(names.contains(QLatin1String("Team=41"))) << names.toStdString();
    EXPECT_EQ(doneWhenAnswered, 0) << "answered after " << clock.elapsed() << " ms";
    QElapsedTimer limit;
    limit.start();
    while (loginsDone < 3 && limit.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(loginsDone, 3);
    for (const auto &r : pending)
        EXPECT_EQ(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
}

// The rows of a read go out chunked; read piece by piece, whatever the size
// of the pieces, they are the rows of the whole answer. An answer cut off on
// the way, or one the service ended with an error, gives no rows.
TEST_F(CloudAccess, TheRowsOfAReadArriveInPiecesAndACutAnswerGivesNoRows)
{
    QNetworkAccessManager net;
    const QByteArray token = LayersPrepared(net, QStringLiteral("Jupiter test"));
    ASSERT_FALSE(token.isEmpty());
    const TRawAnswer a = RawPost(net, QStringLiteral("/TNbServerMethodsDBX/DatasetProvider"), token,
                                 {{"params", QJsonArray()}}, "Transfer-Encoding");
    ASSERT_EQ(a.Status, 200) << a.Body.left(300).toStdString();
    EXPECT_EQ(a.Header, "chunked");
    const std::unique_ptr<TClientDataSet> whole = NbRowsOfReply(QJsonDocument::fromJson(a.Body).object());
    const QStringList want = RowsText(*whole);
    ASSERT_GT(want.size(), 100);
    for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), a.Body.size()}) {
        TNbRowsReader reader;
        for (qsizetype at = 0; at < a.Body.size(); at += piece)
            reader.Feed(a.Body.constData() + at, std::min(piece, a.Body.size() - at));
        const std::unique_ptr<TClientDataSet> rows = reader.Finish();
        EXPECT_EQ(RowsText(*rows), want) << "pieces of " << piece << " bytes";
    }
    const qsizetype rowsStart = a.Body.indexOf("\"rows\":[") + 8;
    ASSERT_GT(rowsStart, 8);
    for (const qsizetype keep : {qsizetype(1), rowsStart, rowsStart + 2, a.Body.size() / 2, a.Body.size() - 1}) {
        TNbRowsReader reader;
        reader.Feed(a.Body.constData(), keep);
        EXPECT_THROW(reader.Finish(), ENbTransportError) << "cut after " << keep << " bytes";
    }
    QByteArray failed = a.Body;
    ASSERT_TRUE(failed.endsWith(",\"complete\":true}"));
    failed.chop(int(qstrlen(",\"complete\":true}")));
    failed += ",\"error\":\"The rows stopped on the service before their end\"}";
    TNbRowsReader reader;
    reader.Feed(failed.constData(), failed.size());
    try {
        reader.Finish();
        ADD_FAILURE() << "an answer ended with an error gave rows";
    } catch (const ENbTransportError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The rows stopped on the service before their end"));
    }
}

// While the database takes long over one client's rows, another client's
// read is answered; the long one then arrives whole.
TEST_F(CloudAccess, ALongReadHoldsUpNoOtherClient)
{
    QNetworkAccessManager net;
    const QByteArray token = LayersPrepared(net, QStringLiteral("Jupiter slow"));
    ASSERT_FALSE(token.isEmpty());
    std::unique_ptr<QNetworkReply> slow(
        net.post(RawRequest(QStringLiteral("/TNbServerMethodsDBX/DatasetProvider"), token),
                 QByteArrayLiteral("{\"params\":[]}")));
    bool slowDone = false;
    QObject::connect(slow.get(), &QNetworkReply::finished, [&slowDone] { slowDone = true; });
    // The long read reaches the service first.
    QEventLoop wait;
    QTimer::singleShot(500, &wait, &QEventLoop::quit);
    wait.exec();
    QElapsedTimer clock;
    clock.start();
    auto conn = Connected(QStringLiteral("KvPublic"), QString());
    TNbServerMethodsDBXClient other(conn.get());
    const QVariantMap bind = EveryLayerBinding();
    ASSERT_TRUE(other.OpenSource(QStringLiteral("cid"), QStringLiteral("Jupiter"), QStringLiteral("Jupiter test"), 1));
    ASSERT_TRUE(other.PrepareQuery(QStringLiteral("cid"), QStringLiteral("Jupiter.WellLayers"), 0, bind));
    const std::unique_ptr<TClientDataSet> rows = conn->FetchRows(other.ServerClass());
    const qint64 answeredAfter = clock.elapsed();
    // Answered while the long read still goes on: the service did not wait for it.
    EXPECT_FALSE(slowDone) << "the long read was over after " << answeredAfter << " ms";
    const QStringList want = RowsText(*rows);
    ASSERT_GT(want.size(), 100);
    QElapsedTimer limit;
    limit.start();
    while (!slowDone && limit.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(slowDone);
    ASSERT_EQ(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const std::unique_ptr<TClientDataSet> slowRows = NbRowsOfReply(QJsonDocument::fromJson(slow->readAll()).object());
    EXPECT_EQ(RowsText(*slowRows), want);
}

// A query the caller makes while the client waits for a long read (from a
// timer, as a window would) is answered, and the long read arrives whole.
TEST_F(CloudAccess, AQueryWhileALongReadWaitsIsAnsweredAndTheReadArrivesWhole)
{
    TekNbClient client;
    ASSERT_TRUE(LogInPublic(client, QStringLiteral("nested-test")));
    const QVariantMap box = EveryLayerBinding();
    const QVariantMap count = EveryLayerCountBinding();
    auto query = [&](const QString &AName, const QString &AStatement, const QVariantMap &ABind) {
        return client.GetQuery(QStringLiteral("Jupiter"), AName, 1, QStringLiteral("Firebird"), AStatement, ABind,
                               TekNbQueryType::qtHardCoded);
    };
    const std::unique_ptr<TDataSet> want =
        query(QStringLiteral("Jupiter test"), QStringLiteral("Jupiter.WellLayers"), box);
    ASSERT_TRUE(want);
    std::unique_ptr<TDataSet> inner;
    QString innerError;
    QObject timerContext; // a timer still waiting when the test ends is dropped with it
    QTimer::singleShot(1000, &timerContext, [&] {
        try {
            inner = query(QStringLiteral("Jupiter test"), QStringLiteral("Jupiter.WellCount"), count);
        } catch (const NimboraException &e) {
            innerError = e.Message();
        }
    });
    const std::unique_ptr<TDataSet> slow =
        query(QStringLiteral("Jupiter slow"), QStringLiteral("Jupiter.WellLayers"), box);
    ASSERT_TRUE(inner) << innerError.toStdString();
    EXPECT_GT(inner->AsInteger(0), 0);
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->RecordCount(), want->RecordCount());
}

// The resident memory of a process in MB.
double ResidentMB(qint64 APid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(APid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// A reader that takes none of the rows of a large read holds up the read,
// not the service's memory: the service keeps no more than a few pieces of
// the answer; once read, the answer arrives whole.
TEST_F(CloudAccess, AReaderThatTakesNoRowsHoldsUpTheReadNotTheServicesMemory)
{
    // 150,000 boreholes with 3 layers each: an answer of some 50 MB.
    QString err;
    const QString big = kvtest::createPostgresDatabase(QStringLiteral("cloudbigwells"), &err);
    ASSERT_FALSE(big.isEmpty()) << err.toStdString();
    const kvtest::DbServer &pg = kvtest::postgresServer();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cloudaccess_big"));
        db.setHostName(pg.Host);
        db.setPort(pg.Port);
        db.setUserName(pg.User);
        db.setDatabaseName(big);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        for (const char *sql :
             {"CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) PRIMARY KEY, XUTM DOUBLE PRECISION, YUTM DOUBLE "
              "PRECISION, ELEVATION DOUBLE PRECISION, PURPOSE VARCHAR(2), DRILENDATE TIMESTAMP)",
              "CREATE TABLE LITHSAMP (BOREHOLENO VARCHAR(20), SAMPLENO INTEGER, TOP DOUBLE PRECISION, BOTTOM DOUBLE "
              "PRECISION, ROCKSYMBOL VARCHAR(10))",
              "INSERT INTO BOREHOLE SELECT '100. ' || i, 500000 + i % 1000, 6100000 + i / 1000, i % 90, 'V', "
              "TIMESTAMP '2001-02-03' FROM generate_series(0, 149999) AS i",
              "INSERT INTO LITHSAMP SELECT '100. ' || i, k, k - 1, k, 'ML' FROM generate_series(0, 149999) AS i, "
              "generate_series(1, 3) AS k",
              "ANALYZE"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cloudaccess_big"));
    QString out;
    ASSERT_EQ(cloudtest::runAdminOnEntry(QStringLiteral("add-source"),
                                         QJsonObject{{"DataType", "Jupiter"},
                                                     {"DataName", "Big wells"},
                                                     {"DataVersion", 1},
                                                     {"SrcDriverName", "Firebird"},
                                                     {"SrcHostName", pg.Host},
                                                     {"SrcPort", pg.Port},
                                                     {"SrcDatabase", big},
                                                     {"SrcUserName", pg.User}},
                                         {}, &out),
              0)
        << out.toStdString();
    // An instance of its own, whose memory is that of this read alone. In a
    // build with AddressSanitizer freed memory waits in the sanitizer's
    // quarantine (hundreds of MB) before it is used again; this instance goes
    // without it, so that its resident memory is what it holds.
    std::unique_ptr<QProcess> p;
    const QByteArray asanOptions = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", asanOptions + (asanOptions.isEmpty() ? "" : ":")
                                + "quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    const cloudtest::Service s = cloudtest::startInstance({}, p);
    if (asanOptions.isEmpty())
        qunsetenv("ASAN_OPTIONS");
    else
        qputenv("ASAN_OPTIONS", asanOptions);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    QNetworkAccessManager net;
    const QByteArray token = LayersPrepared(net, QStringLiteral("Big wells"), s.Port);
    ASSERT_FALSE(token.isEmpty());
    const double before = ResidentMB(p->processId());
    ASSERT_GT(before, 0);
    QTcpSocket reader;
    // Nothing is taken from the connection until the rows are read below.
    reader.setReadBufferSize(4096);
    reader.connectToHost(s.Host, quint16(s.Port));
    ASSERT_TRUE(reader.waitForConnected(5000));
    const QByteArray body = "{\"params\":[]}";
    reader.write("POST /nb/v1/TNbServerMethodsDBX/DatasetProvider HTTP/1.1\r\nHost: " + s.Host.toUtf8()
                 + "\r\nContent-Type: application/json\r\nX-Nb-Session: " + token
                 + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    ASSERT_TRUE(reader.waitForBytesWritten(5000));
    QThread::sleep(6);
    const double held = ResidentMB(p->processId()) - before;
    EXPECT_LT(held, 12) << "the service holds " << held << " MB of an answer nobody reads";
    // Read now, the answer comes whole.
    reader.setReadBufferSize(0);
    QByteArray tail;
    qint64 got = 0;
    QElapsedTimer limit;
    limit.start();
    while (!tail.endsWith("0\r\n\r\n") && limit.elapsed() < 60000 && reader.waitForReadyRead(10000)) {
        const QByteArray piece = reader.readAll();
        got += piece.size();
        tail = (tail + piece).right(64);
    }
    EXPECT_GT(got, 30 << 20);
    EXPECT_TRUE(tail.contains("\"complete\":true}")) << tail.toStdString();
    p->terminate();
    p->waitForFinished(5000);
}

// The client's idle timer (5 s after a query) runs out while a read that
// takes the database longer is being answered: the client stays logged in,
// and its next query is answered.
TEST_F(CloudAccess, AReadLongerThanTheIdleTimeKeepsTheClientLoggedIn)
{
    TekNbClient client;
    ASSERT_TRUE(LogInPublic(client, QStringLiteral("idle-test")));
    const QVariantMap box = EveryLayerBinding();
    const QVariantMap count = EveryLayerCountBinding();
    auto query = [&](const QString &AStatement, const QVariantMap &ABind) {
        return client.GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Jupiter slow"), 1, QStringLiteral("Firebird"),
                               AStatement, ABind, TekNbQueryType::qtHardCoded);
    };
    // A quick query first starts the idle timer.
    const std::unique_ptr<TDataSet> n = query(QStringLiteral("Jupiter.WellCount"), count);
    ASSERT_TRUE(n);
    QElapsedTimer took;
    took.start();
    const std::unique_ptr<TDataSet> layers = query(QStringLiteral("Jupiter.WellLayers"), box);
    ASSERT_GE(took.elapsed(), cloudtest::SlowReadSeconds * 1000);
    ASSERT_TRUE(layers);
    EXPECT_GT(layers->RecordCount(), 100);
    EXPECT_TRUE(client.LoggedIn());
    const std::unique_ptr<TDataSet> again = query(QStringLiteral("Jupiter.WellCount"), count);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->AsInteger(0), n->AsInteger(0));
}

} // namespace
