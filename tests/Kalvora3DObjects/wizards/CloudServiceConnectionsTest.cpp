// Our cloud data service's connections under hostile clients: the program as
// built, on loopback with the test run's PostgreSQL, the clients' sockets
// bound to loopback addresses of their own (127.0.0.x). A header trickled in
// is closed at its time-out; connections whose request does not come are
// refused past their bound per address and in all (and the log names the
// refusals) while another address is answered; a login whose client has left
// is not written to it, and a pipelined pair is answered in turn.
#include "CloudServiceFixture.h"

#include "TestUtils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace cloudconnections {

// Waits, answering events, until ADone holds or a generous time has passed
// (which only catches a hang); whether it holds.
bool WaitUntil(const std::function<bool()> &ADone, int ALimitMs = 120000)
{
    QElapsedTimer limit;
    limit.start();
    while (!ADone()) {
        if (limit.elapsed() > qint64(ALimitMs) * kvtest::timeFactor())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return true;
}

// A connection to the service from the loopback address AFrom.
std::unique_ptr<QTcpSocket> ConnectFrom(const char *AFrom, int APort)
{
    auto s = std::make_unique<QTcpSocket>();
    if (!s->bind(QHostAddress(QString::fromLatin1(AFrom)), 0))
        return nullptr;
    s->connectToHost(QStringLiteral("127.0.0.1"), quint16(APort));
    if (!s->waitForConnected(10000 * kvtest::timeFactor()))
        return nullptr;
    return s;
}

QByteArray LoginRequest(const QString &AUser, const QString &APassword)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{"user", AUser}, {"password", APassword}}).toJson(QJsonDocument::Compact);
    return "POST /nb/v1/session HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

struct TAnswer
{
    int Status = 0;
    QByteArray Body;
};

// The answers whole at the start of AData, in turn.
std::vector<TAnswer> Answers(const QByteArray &AData)
{
    std::vector<TAnswer> out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype end = AData.indexOf("\r\n\r\n", pos);
        if (end < 0)
            return out;
        qint64 length = -1;
        for (const QByteArray &line : AData.mid(pos, end - pos).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (length < 0 || AData.size() < end + 4 + length)
            return out;
        out.push_back({AData.mid(pos + 9, 3).toInt(), AData.mid(end + 4, length)});
        pos = end + 4 + length;
    }
}

QString Error(const TAnswer &AAnswer)
{
    return QJsonDocument::fromJson(AAnswer.Body).object().value("error").toString();
}

// How often AText stands in the service's log.
qsizetype LogCount(const cloudtest::Service &AService, const QByteArray &AText)
{
    QFile f(AService.StderrFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll().count(AText) : -1;
}

// A login from AFrom at APort: its answer (status 0 when none came).
TAnswer LogInFrom(const char *AFrom, int APort, const QString &AUser, const QString &APassword)
{
    auto s = ConnectFrom(AFrom, APort);
    if (!s)
        return {};
    s->write(LoginRequest(AUser, APassword));
    QByteArray got;
    WaitUntil([&] {
        got += s->readAll();
        return !Answers(got).empty() || s->state() != QAbstractSocket::ConnectedState;
    });
    const std::vector<TAnswer> a = Answers(got);
    return a.empty() ? TAnswer{} : a.front();
}

class CloudConnections : public ::testing::Test
{
protected:
    void SetUp() override { KV_REQUIRE_CLOUD_SERVICE(); }
    void TearDown() override
    {
        if (FProcess) {
            FProcess->terminate();
            FProcess->waitForFinished(10000);
        }
    }
    cloudtest::Service Start(const QStringList &AArgs) { return cloudtest::startInstance(AArgs, FProcess); }
    std::unique_ptr<QProcess> FProcess;
};

// A header sent a byte a second is answered 408 and closed at the header's
// time-out, long before it ends; the log says why.
TEST_F(CloudConnections, AHeaderTrickledAByteASecondIsClosedAtTheTimeOut)
{
    const cloudtest::Service s = Start({QStringLiteral("--header-timeout"), QStringLiteral("2")});
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    auto c = ConnectFrom("127.0.0.2", s.Port);
    ASSERT_TRUE(c);
    const QByteArray header = LoginRequest(QStringLiteral("KvPublic"), QString());
    QByteArray got;
    qsizetype sent = 0;
    QElapsedTimer clock;
    clock.start();
    // A byte a second, for as long as the connection lasts (at most the
    // whole header, some 110 s).
    while (sent < header.size() && c->state() == QAbstractSocket::ConnectedState) {
        if (clock.elapsed() >= sent * 1000) {
            c->write(header.constData() + sent, 1);
            ++sent;
        }
        c->waitForReadyRead(100);
        got += c->readAll();
    }
    got += c->readAll();
    EXPECT_LT(sent, header.size()) << "the whole header was taken, a byte a second";
    const std::vector<TAnswer> a = Answers(got);
    ASSERT_EQ(a.size(), 1u) << got.toStdString();
    EXPECT_EQ(a[0].Status, 408);
    EXPECT_EQ(Error(a[0]), QStringLiteral("The request's header did not arrive within 2 s"));
    EXPECT_TRUE(WaitUntil([&] { return LogCount(s, "refused (408): The request's header did not arrive") == 1; }));
}

// Connections that send the start of a header and nothing more are held up
// to their bound (per address, and in all); the rest are answered 503 at
// once, the log naming their address, while a login from another address is
// answered meanwhile.
TEST_F(CloudConnections, UnfinishedConnectionsPastTheirBoundAreRefusedWhileOthersAreAnswered)
{
    struct TCase
    {
        const char *What;
        QStringList Args;
        std::vector<const char *> From; // the hostile clients' addresses
        int Each;                       // connections from each
        int Held;                       // of them held, the rest refused
        bool OthersAnswered;
    };
    const TCase cases[] = {
        {"20 from one address",
         {QStringLiteral("--max-unfinished-per-address"), QStringLiteral("20")},
         {"127.0.0.2"},
         60,
         20,
         true},
        {"20 from each of two addresses",
         {QStringLiteral("--max-unfinished-per-address"), QStringLiteral("20")},
         {"127.0.0.2", "127.0.0.4"},
         40,
         40,
         true},
        {"30 in all",
         {QStringLiteral("--max-unfinished"), QStringLiteral("30")},
         {"127.0.0.2", "127.0.0.4"},
         25,
         30,
         false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const cloudtest::Service s =
            Start(QStringList(c.Args) << QStringLiteral("--header-timeout") << QStringLiteral("3600"));
        ASSERT_TRUE(s.Ok) << s.Error.toStdString();
        std::vector<std::unique_ptr<QTcpSocket>> hostile;
        for (int i = 0; i < c.Each; ++i)
            for (const char *from : c.From) {
                hostile.push_back(ConnectFrom(from, s.Port));
                ASSERT_TRUE(hostile.back());
                hostile.back()->write("POST /nb/v1/session HTTP/1.1\r\nHost: x\r\n");
            }
        std::vector<QByteArray> got(hostile.size());
        const auto refused = [&] {
            int n = 0;
            for (size_t i = 0; i < hostile.size(); ++i) {
                got[i] += hostile[i]->readAll();
                n += got[i].startsWith("HTTP/1.1 503");
            }
            return n;
        };
        const int expectRefused = int(hostile.size()) - c.Held;
        ASSERT_TRUE(WaitUntil([&] { return refused() >= expectRefused; })) << refused() << " refused";
        if (c.OthersAnswered) {
            // Another address is answered while the hostile ones are held.
            const TAnswer login = LogInFrom("127.0.0.3", s.Port, QStringLiteral("KvPublic"), QString());
            EXPECT_EQ(login.Status, 200) << login.Body.toStdString();
        }
        EXPECT_EQ(refused(), expectRefused);
        int held = 0;
        for (size_t i = 0; i < hostile.size(); ++i)
            held += got[i].isEmpty() && hostile[i]->state() == QAbstractSocket::ConnectedState;
        EXPECT_EQ(held, c.Held);
        for (const char *from : c.From)
            EXPECT_GE(LogCount(s, QByteArray("a connection from ") + from + " refused: "), 1) << from;
        hostile.clear();
        FProcess->terminate();
        FProcess->waitForFinished(10000);
        FProcess.reset();
    }
}

// A login whose client leaves before its password is checked, or a pair of
// logins sent in one write whose client reads the start of the first answer
// and leaves, is not written to the connection that is gone: the service
// answers the next login as ever. A pair read whole is answered in turn: the
// first login gets its session, the second is refused with the reason.
TEST_F(CloudConnections, ALoginIsNeverWrittenToAClientThatLeftAndAPipelinedPairIsAnsweredInTurn)
{
    const cloudtest::Service s = Start({});
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    const QByteArray login = LoginRequest(QStringLiteral("alice"), QStringLiteral("s3cret-Pw"));
    struct TCase
    {
        const char *What;
        QByteArray Sent;
        bool ReadsStart; // the client waits for the first bytes of an answer
    };
    const TCase cases[] = {
        {"a login left at once", login, false},
        {"a pair left at once", login + login, false},
        {"a pair left after the start of the first answer", login + login, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        for (int round = 0; round < 5; ++round) {
            {
                auto left = ConnectFrom("127.0.0.2", s.Port);
                ASSERT_TRUE(left);
                left->write(c.Sent);
                left->flush();
                if (c.ReadsStart)
                    EXPECT_TRUE(left->waitForReadyRead(60000 * kvtest::timeFactor()));
                left->close();
            }
            const TAnswer next = LogInFrom("127.0.0.3", s.Port, QStringLiteral("alice"), QStringLiteral("s3cret-Pw"));
            ASSERT_EQ(next.Status, 200) << next.Body.toStdString();
        }
    }
    // Logins whose clients had left were checked: their answers were not
    // written.
    ASSERT_TRUE(WaitUntil([&] { return LogCount(s, "a client left before its answer was written") >= 1; }))
        << LogCount(s, "a client left before its answer was written");
    EXPECT_EQ(FProcess->state(), QProcess::Running);
    // A pair read whole: both answered, in turn.
    auto pair = ConnectFrom("127.0.0.2", s.Port);
    ASSERT_TRUE(pair);
    pair->write(login + login);
    QByteArray got;
    ASSERT_TRUE(WaitUntil([&] {
        got += pair->readAll();
        return Answers(got).size() >= 2 || pair->state() != QAbstractSocket::ConnectedState;
    }));
    got += pair->readAll();
    const std::vector<TAnswer> a = Answers(got);
    ASSERT_EQ(a.size(), 2u) << got.toStdString();
    EXPECT_EQ(a[0].Status, 200) << a[0].Body.toStdString();
    EXPECT_FALSE(QJsonDocument::fromJson(a[0].Body).object().value("token").toString().isEmpty());
    EXPECT_EQ(a[1].Status, 400) << a[1].Body.toStdString();
    EXPECT_EQ(Error(a[1]), QStringLiteral("The service answers one request at a time on a connection: a request is "
                                          "sent once the answer to the one before has come"));
}

} // namespace cloudconnections
