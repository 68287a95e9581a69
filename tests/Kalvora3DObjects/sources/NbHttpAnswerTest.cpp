// The cloud client's reading of an answer's status line and headers: a
// header line or a header longer than its limit is refused once the limit has
// come without its end, from the answer parser and from a stand-in server on
// loopback; answers within the limits read as before.
#include "kvNbHttpAnswer.h"
#include "kvNbServerMethods.h"

#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

constexpr qint64 NbHugeLine = 96LL * 1024 * 1024;

// Feeds AHead and then AFill repeated up to ATotal bytes, in pieces of at
// most 64 KiB and never more than the answer takes (as the connection reads
// the socket); the bytes fed until the answer refused (or all of them) and
// the refusal's text.
struct TFed
{
    qint64 Bytes = 0;
    QString Refusal;
    bool Done = false;
};

TFed FeedAnswer(TNbHttpAnswer &AAnswer, const QByteArray &AHead, char AFill, qint64 ATotal,
                const QByteArray &ATail = {})
{
    TFed fed;
    const QByteArray filler(65536, AFill);
    qint64 head = 0, fill = 0, tail = 0;
    const qint64 fillCount = ATotal - AHead.size() - ATail.size();
    try {
        while (head + fill + tail < ATotal && AAnswer.State != TNbHttpAnswer::TState::Done) {
            const qint64 room = std::min<qint64>(65536, AAnswer.Room());
            QByteArray piece;
            if (head < AHead.size()) {
                piece = AHead.mid(head, room);
                head += piece.size();
            } else if (fill < fillCount) {
                piece = filler.left(std::min(room, fillCount - fill));
                fill += piece.size();
            } else {
                piece = ATail.mid(tail, room);
                tail += piece.size();
            }
            fed.Bytes += piece.size();
            AAnswer.feed(piece.constData(), piece.size());
        }
    } catch (const ENbTransportError &e) {
        fed.Refusal = e.Message();
    }
    fed.Done = AAnswer.State == TNbHttpAnswer::TState::Done;
    return fed;
}

} // namespace

// A header line, a chunk-size line or a whole header without its end within
// the limit is refused once the limit has come; one within the limits reads.
TEST(NbHttpAnswer, HeaderLinesAndTheHeaderAreRefusedBeyondTheirLimit)
{
    const qsizetype line = TNbHttpAnswer::MaxLineBytes, header = TNbHttpAnswer::MaxHeaderBytes;
    QByteArray manyLines;
    for (int i = 0; manyLines.size() < 1024 * 1024; ++i)
        manyLines += "X-Field-" + QByteArray::number(i) + ": " + QByteArray(100, 'v') + "\r\n";
    QByteArray longestLine = "X-Long: ";
    longestLine += QByteArray(line - longestLine.size() - 1, 'a') + "\r";
    const QByteArray ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
    struct TCase
    {
        const char *What;
        QByteArray Head;
        char Fill;
        qint64 Total;
        QByteArray Tail;
        const char *Refusal; // empty: read whole
        qint64 MostFed;
    } cases[] = {
        {"a 96 MB header line",
         "HTTP/1.1 200 OK\r\nX-Long: ",
         'a',
         NbHugeLine,
         {},
         "header line longer than 16384 bytes",
         header + 1},
        {"a 96 MB status line", "HTTP/1.1 200 ", 'a', NbHugeLine, {}, "header line longer than 16384 bytes", line + 1},
        {"a megabyte of short header lines",
         "HTTP/1.1 200 OK\r\n" + manyLines,
         'x',
         17 + manyLines.size(),
         {},
         "header of the service's answer is longer than 65536 bytes",
         header + 1},
        {"a 96 MB chunk-size line",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
         '0',
         NbHugeLine,
         {},
         "header line longer than 16384 bytes",
         65536 + line + 65536},
        {"a header line of the limit",
         ok + longestLine + "\n\r\n{}",
         'x',
         ok.size() + longestLine.size() + 5,
         {},
         "",
         0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        TNbHttpAnswer answer;
        const TFed fed = FeedAnswer(answer, c.Head, c.Fill, c.Total, c.Tail);
        if (!*c.Refusal) {
            EXPECT_TRUE(fed.Refusal.isEmpty()) << fed.Refusal.toStdString();
            EXPECT_TRUE(fed.Done);
            EXPECT_EQ(answer.Status, 200);
            EXPECT_EQ(answer.Body, "{}");
            continue;
        }
        EXPECT_TRUE(fed.Refusal.contains(QLatin1String(c.Refusal))) << fed.Refusal.toStdString();
        EXPECT_LE(fed.Bytes, c.MostFed);
    }
}

// A stand-in for the service on loopback answers the login with a header
// line of 96 MB: the connection refuses it with a clear error once the limit
// has come, and closes before the stand-in could send the line.
TEST(NbHttpAnswer, AStandInsHugeHeaderLineIsRefusedBeforeItHasCome)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len), 0);
    const int port = ntohs(addr.sin_port);
    std::atomic<qint64> sent{0};
    std::atomic<bool> requested{false};
    std::thread standIn([&] {
        const int c = ::accept(listener, nullptr, nullptr);
        if (c < 0)
            return;
        // The request, up to the end of its headers (its small body may follow).
        QByteArray request;
        char buf[4096];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(c, buf, sizeof(buf), 0);
            if (n <= 0)
                break;
            request.append(buf, n);
        }
        requested = request.startsWith("POST /nb/v1/session ");
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nX-Padding: ";
        const QByteArray filler(65536, 'a');
        qint64 total = head.size();
        bool failed = ::send(c, head.constData(), size_t(head.size()), MSG_NOSIGNAL) != ssize_t(head.size());
        while (!failed && total < NbHugeLine) {
            const ssize_t n = ::send(c, filler.constData(), size_t(filler.size()), MSG_NOSIGNAL);
            if (n <= 0)
                failed = true;
            else
                total += n;
        }
        sent = total;
        ::close(c);
    });
    QString refusal;
    {
        TNbConnection connection;
        try {
            connection.Connect(QStringLiteral("127.0.0.1"), port, QStringLiteral("public"), QString(),
                               60000 * kvtest::timeFactor());
        } catch (const ENbTransportError &e) {
            refusal = e.Message();
        }
        EXPECT_FALSE(connection.Connected());
    }
    standIn.join();
    ::close(listener);
    EXPECT_TRUE(requested);
    EXPECT_TRUE(refusal.contains(QLatin1String("header line longer than 16384 bytes"))) << refusal.toStdString();
    EXPECT_LT(sent.load(), NbHugeLine) << "the client read the whole line";
}
