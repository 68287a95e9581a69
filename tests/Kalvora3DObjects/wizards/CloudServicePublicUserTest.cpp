// Our cloud data service's public user, the one account everyone logs in as:
// what one client does with it (many logins, wrong passwords) ends and locks
// out no other client's sessions. The program as built, on loopback; each
// client speaks HTTP from a loopback address of its own (127.0.0.x).
#include "CloudServiceFixture.h"

#include "TestUtils.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace cloudpublic {

struct TAnswer
{
    int Status = 0; // 0: no answer
    QJsonObject Body;
};

// One request over a connection of its own from the loopback address AFrom.
TAnswer PostFrom(const QString &AFrom, int APort, const QString &APath, const QByteArray &AToken,
                 const QJsonObject &ABody)
{
    const int wait = 20000 * kvtest::timeFactor();
    QTcpSocket socket;
    if (!socket.bind(QHostAddress(AFrom), 0))
        return {};
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), quint16(APort));
    if (!socket.waitForConnected(wait))
        return {};
    const QByteArray body = QJsonDocument(ABody).toJson(QJsonDocument::Compact);
    QByteArray request = "POST /nb/v1" + APath.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(APort)
                         + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                         + "\r\n";
    if (!AToken.isEmpty())
        request += "X-Nb-Session: " + AToken + "\r\n";
    socket.write(request + "\r\n" + body);
    QByteArray in;
    QElapsedTimer limit;
    limit.start();
    // Up to the end of the header and then the body of its Content-Length.
    for (;;) {
        const qsizetype head = in.indexOf("\r\n\r\n");
        if (head >= 0) {
            qsizetype length = -1;
            for (const QByteArray &line : in.left(head).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (length >= 0 && in.size() >= head + 4 + length) {
                TAnswer a;
                const QList<QByteArray> status = in.left(in.indexOf("\r\n")).split(' ');
                a.Status = status.size() > 1 ? status.at(1).toInt() : 0;
                a.Body = QJsonDocument::fromJson(in.mid(head + 4, length)).object();
                return a;
            }
        }
        if (limit.elapsed() > wait || !socket.waitForReadyRead(wait))
            return {};
        in += socket.readAll();
    }
}

// A login from AFrom: the answer, with the token in its body.
TAnswer LogInFrom(const QString &AFrom, int APort, const QString &AUser, const QString &APassword)
{
    return PostFrom(AFrom, APort, QStringLiteral("/session"), {}, {{"user", AUser}, {"password", APassword}});
}

QByteArray TokenOf(const TAnswer &AAnswer)
{
    return AAnswer.Body.value(QStringLiteral("token")).toString().toUtf8();
}

// Whether a session answers a request (from the address it logged in from).
int UseFrom(const QString &AFrom, int APort, const QByteArray &AToken)
{
    return PostFrom(AFrom, APort, QStringLiteral("/TNbServerMethodsTOC/GetPortalNames"), AToken,
                    {{"params", QJsonArray{"cid"}}})
        .Status;
}

const QString Public = QStringLiteral("KvPublic");
const QString Mine = QStringLiteral("127.0.0.2");   // a client that keeps to itself
const QString Theirs = QStringLiteral("127.0.0.3"); // a client that logs in too often or wrongly

class CloudPublicUser : public ::testing::Test
{
protected:
    void SetUp() override { KV_REQUIRE_CLOUD_SERVICE(); }
};

// What another client does with the public user from its own address leaves
// a client's public session and its next login alone; that client's own
// sessions and failures are still bounded. A named user's stay counted by
// its name, from whichever address.
TEST_F(CloudPublicUser, OneClientsLoginsEndAndLockOutNoOtherClient)
{
    constexpr int Sessions = 5; // the instance's sessions per user
    struct TCase
    {
        const char *What;
        QString User, Password;
        // What the other client does as AUser from Theirs; then the status
        // of its own right login.
        std::function<void(int APort, std::vector<QByteArray> &ATheirTokens)> Do;
        int TheirLogin;
        int MyLogin; // of the same user, from Mine
    } cases[] = {
        {"the public user's sessions beyond the bound", Public, QString(),
         [](int APort, std::vector<QByteArray> &ATokens) {
             for (int i = 0; i < Sessions + 95; ++i)
                 ATokens.push_back(TokenOf(LogInFrom(Theirs, APort, Public, QString())));
         },
         200, 200},
        {"wrong passwords of the public user", Public, QString(),
         [](int APort, std::vector<QByteArray> &) {
             for (int i = 0; i < 5; ++i)
                 EXPECT_EQ(LogInFrom(Theirs, APort, Public, QStringLiteral("guess-%1").arg(i)).Status, 401);
         },
         429, 200},
        {"wrong passwords of a named user", QStringLiteral("alice"), QStringLiteral("s3cret-Pw"),
         [](int APort, std::vector<QByteArray> &) {
             for (int i = 0; i < 5; ++i)
                 EXPECT_EQ(LogInFrom(Theirs, APort, QStringLiteral("alice"), QStringLiteral("guess-%1").arg(i)).Status,
                           401);
         },
         429, 429},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        // An instance of its own: the counts live in the running service.
        std::unique_ptr<QProcess> p;
        const cloudtest::Service s =
            cloudtest::startInstance({QStringLiteral("--max-sessions-per-user"), QString::number(Sessions)}, p);
        ASSERT_TRUE(s.Ok) << s.Error.toStdString();
        const QByteArray mine = TokenOf(LogInFrom(Mine, s.Port, c.User, c.Password));
        ASSERT_FALSE(mine.isEmpty());
        std::vector<QByteArray> theirs;
        c.Do(s.Port, theirs);
        EXPECT_EQ(UseFrom(Mine, s.Port, mine), 200) << "my session ended";
        EXPECT_EQ(LogInFrom(Theirs, s.Port, c.User, c.Password).Status, c.TheirLogin);
        EXPECT_EQ(LogInFrom(Mine, s.Port, c.User, c.Password).Status, c.MyLogin);
        if (!theirs.empty()) {
            // The other client's own sessions are bounded: its last ones
            // answer, its first ones ended.
            EXPECT_EQ(UseFrom(Theirs, s.Port, theirs.back()), 200);
            EXPECT_EQ(UseFrom(Theirs, s.Port, theirs.front()), 401);
        }
        p->terminate();
        p->waitForFinished(10000);
    }
}

} // namespace cloudpublic
