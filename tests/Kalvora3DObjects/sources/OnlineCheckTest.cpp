// The online check of server sources: on threads of their own, bounded by the
// time-out, many at once; and server-side safety of names.
#include "dataset/kvClientDataSet.h"
#include "TestUtils.h"
#include "kvDatabaseUtils.h"
#include "kvFirebirdTableWriter.h"
#include "kvSQLDialects.h"
#include "kvSourceDBX.h"
#include "kvSqlConnection.h"
#include "kvTestServers.h"
#include "kvUserQuestion.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A loopback port whose connection queue is full: connections to it neither
// succeed nor fail until the caller gives up.
class Blackhole
{
public:
    // Port 0 in the zeroed address lets the system pick a free port, which getsockname then reads
    // back. With a backlog of 0 the accept queue holds next to nothing, so the four connections
    // opened below fill it. Nobody ever accepts them, and later callers wait in the handshake.
    Blackhole()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listener, 0);
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
        for (int i = 0; i < 4; ++i) {
            // Non-blocking, because a blocking connect to the full queue would hang the
            // constructor itself. The result is not needed: a connection still in progress is what
            // is wanted here.
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
            // The sockets stay open for the object's life; closing one early could free its place
            // in the queue.
            fillers.push_back(s);
        }
    }
    ~Blackhole()
    {
        for (int s : fillers)
            ::close(s);
        ::close(listener);
    }
    // In host byte order, as SetPort takes it.
    int port = 0;

private:
    int listener = -1;
    std::vector<int> fillers;
};

// A loopback server that takes every connection and never answers. It counts
// the connections open at the same time, so a test sees whether clients came
// at once or one after the other, whatever the machine's speed.
class SilentServer
{
public:
    SilentServer()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(listener, 64);
        // The bind used port 0, so the real number is known only after this call.
        socklen_t len = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
        // The thread starts last, since run() reads the listener at once and the port should be
        // known before clients are served.
        worker = std::thread([this] { run(); });
    }
    ~SilentServer()
    {
        // The order matters: the flag ends run() at its next turn, at the latest about 20 ms later
        // when poll times out. Only after the join may this thread touch the list of open sockets,
        // which has no lock and belongs to the worker until then.
        stop = true;
        worker.join();
        for (int s : open)
            ::close(s);
        ::close(listener);
    }
    // May be called while the worker still runs, because the counter is atomic. It is a high-water
    // mark and does not fall when clients disconnect.
    int maxOpenAtOnce() const { return maxOpen.load(); }
    int port = 0;

private:
    void run()
    {
        while (!stop) {
            // Rebuilt on each turn: entry 0 is the listener, the clients follow from 1. The loop
            // below walks this copy, so accepting into or erasing from the open list does not
            // disturb its indexes.
            std::vector<pollfd> fds{{listener, POLLIN, 0}};
            for (int s : open)
                fds.push_back({s, POLLIN, 0});
            // The 20 ms limit is there for the stop flag; without it an idle server would never
            // leave poll and the destructor's join would not return.
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int s = ::accept(listener, nullptr, nullptr);
                if (s >= 0) {
                    open.push_back(s);
                    // Updated right after an accept, the only moment the number can grow. Three
                    // clients that come and go one by one leave 1 here, three that overlap leave
                    // 3.
                    maxOpen = std::max<int>(maxOpen.load(), int(open.size()));
                }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char buf[4096];
                // Reading also empties the socket, otherwise poll would report it again at once
                // and the loop would spin. A result of 0 means the client has closed; that and an
                // error both lead to the close below.
                if (::recv(fds[i].fd, buf, sizeof buf, 0) > 0)
                    continue; // whatever the client says goes unanswered
                ::close(fds[i].fd);
                // Dropped from the list as well, so that the destructor does not close the same
                // descriptor a second time and later counts leave it out.
                open.erase(std::find(open.begin(), open.end(), fds[i].fd));
            }
        }
    }
    int listener = -1;
    std::vector<int> open;
    std::atomic<int> maxOpen{0};
    std::atomic<bool> stop{false};
    std::thread worker;
};

// Keeps a copy of the global source context and puts it back at the end of the scope, also when an
// ASSERT leaves the test early. The tests declare it before their sources, so it is destroyed
// after them and they still see the test's settings while they are torn down.
class ContextGuard
{
public:
    ContextGuard() : saved(SourceContext()) {}
    ~ContextGuard() { SourceContext() = saved; }
    TekSourceContext saved;
};

// A Firebird source on a database of the private test server.
void connectToTestServer(TekKvSourceFirebird &s, const QString &path)
{
    const kvtest::DbServer &fb = kvtest::firebirdServer();
    s.SetHostName(fb.Host);
    s.SetPort(fb.Port);
    s.SetDatabase(path);
    s.SetUserName(fb.User);
    s.SetPassword(fb.Password);
}

TEST(OnlineCheck, TenUnreachableSourcesTakeAboutOneTimeout)
{
    ContextGuard guard;
    SourceContext().OnlineTimeout = [] { return 1500; };
    Blackhole hole;
    // Owns the sources, while the list below holds plain pointers to the same objects for
    // CheckSourcesOnline. The pointer is taken before the unique_ptr is moved away.
    std::vector<std::unique_ptr<TekKvSourceFirebird>> sources;
    std::vector<TekKvSourceDBX *> list;
    for (int i = 0; i < 10; ++i) {
        auto s = std::make_unique<TekKvSourceFirebird>();
        s->SetHostName("127.0.0.1");
        s->SetPort(hole.port);
        s->SetDatabase(QString("/data/db%1.fdb").arg(i));
        list.push_back(s.get());
        sources.push_back(std::move(s));
    }
    QElapsedTimer t;
    t.start();
    // The single call covers all ten sources; one after the other they would need about 15 s at
    // 1.5 s each.
    const std::vector<bool> online = CheckSourcesOnline(list);
    const qint64 ms = t.elapsed();
    for (bool b : online)
        EXPECT_FALSE(b);
    // The 100 ms below the 1500 ms time-out allow for timer tolerance. Only the lower bound is
    // timed, since an upper one would depend on the machine; the next test proves the overlap by
    // counting.
    EXPECT_GE(ms, 1400) << "an unreachable source is given the whole time-out";
    // One source alone: an error text, no dialog.
    bool asked = false;
    // The handler refers to a local variable, so the previous one has to be back in place before
    // this test returns. The checks in between are EXPECTs, which do not leave the function.
    auto prev = SetMessageDlgHandler([&](auto, auto, auto) {
        asked = true;
        return TModalResult::mrOk;
    });
    SourceContext().OnlineTimeout = [] { return 300; };
    QString err;
    EXPECT_FALSE(sources[0]->GetOnline(err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(asked);
    SetMessageDlgHandler(prev);
}

TEST(OnlineCheck, TenSourcesAreCheckedAtOnce)
{
    ContextGuard guard;
    // The time-out only ends the test's wait: the connections are counted,
    // not timed.
    SourceContext().OnlineTimeout = [] { return 3000; };
    SilentServer server;
    std::vector<std::unique_ptr<TekKvSourceFirebird>> sources;
    std::vector<TekKvSourceDBX *> list;
    for (int i = 0; i < 10; ++i) {
        auto s = std::make_unique<TekKvSourceFirebird>();
        s->SetHostName("127.0.0.1");
        s->SetPort(server.port);
        s->SetDatabase(QString("/data/db%1.fdb").arg(i));
        list.push_back(s.get());
        sources.push_back(std::move(s));
    }
    const std::vector<bool> online = CheckSourcesOnline(list);
    for (bool b : online)
        EXPECT_FALSE(b) << "a server that never answers is not online";
    // A minimum rather than an exact number, so extra connections by a client do no harm. A check
    // that ran one source after the other would keep the mark well below 10.
    EXPECT_GE(server.maxOpenAtOnce(), 10) << "the checks must run at once, not one after the other";
}

TEST(OnlineCheck, CachedForAMinuteUnlessCheckOnline)
{
    ContextGuard guard;
    SourceContext().OnlineTimeout = [] { return 300; };
    // Leaves the cache in force; the second question below could otherwise go to the network
    // again.
    SourceContext().CheckOnline = [] { return false; };
    TekKvSourceFirebird s;
    s.SetHostName("127.0.0.1");
    s.SetPort(kvtest::freeTcpPort()); // nobody listens: refused at once
    s.SetDatabase("/data/x.fdb");
    QString err;
    EXPECT_FALSE(s.GetOnline(err));
    EXPECT_FALSE(err.isEmpty());
    QString err2;
    // The cache remembers the state but not the text: the answer is still false while the error
    // stays empty. That empty text is how the test tells a cached answer from a fresh one.
    EXPECT_FALSE(s.GetOnline(err2));
    EXPECT_TRUE(err2.isEmpty()) << "the second question within 60 s is answered from the cache";
    // The value stays the same, so it is the call of the setter that clears the cache, not a
    // difference in the number. The error text returning below proves that a new check was made.
    s.SetPort(s.Port() + 0); // a changed setting forgets the cached state
    EXPECT_FALSE(s.GetOnline(err2));
    EXPECT_FALSE(err2.isEmpty());
}

TEST(OnlineCheck, ReachableFirebirdServerAndCheckedNames)
{
    QString error;
    // An empty path means that the database could not be made; the test then fails with the reason
    // instead of running into later errors.
    const QString path = kvtest::createFirebirdDatabase("online", &error);
    if (path.isEmpty())
        GTEST_FAIL() << error.toStdString();
    ContextGuard guard;
    SourceContext().OnlineTimeout = [] { return 5000; };
    TekKvSourceFirebird s;
    connectToTestServer(s, path);
    QString err;
    EXPECT_TRUE(s.GetOnline(err)) << err.toStdString();
    s.SetOpen(true);
    // An ASSERT, because the following lines use the connection and make no sense on a closed
    // source.
    ASSERT_TRUE(s.GetOpen());
    s.SQLConnection()->ExecSQL("CREATE TABLE KEEP_ME (ID INTEGER)");
    // The quoted name keeps its blank and its lower case in the catalogue, whereas an unquoted
    // name is stored in upper case.
    s.SQLConnection()->ExecSQL("CREATE TABLE \"Drop me\" (ID INTEGER)");
    s.SQLConnection()->ExecSQL("INSERT INTO KEEP_ME VALUES (1)");
    // Names that are no table of the catalogue never reach SQL.
    EXPECT_TRUE(s.DropTable("KEEP_ME; DELETE FROM KEEP_ME"));
    // Here the double quote would end a quoted name early if it were put into the SQL as it
    // stands. DropTable still answers true, as it does for the name above, so true does not mean
    // that a table was dropped.
    EXPECT_TRUE(s.DropTable("x\"; DROP TABLE KEEP_ME; --"));
    EXPECT_TRUE(s.TableExists("KEEP_ME"));
    // A real name with a blank is quoted.
    EXPECT_TRUE(s.DropTable("Drop me"));
    EXPECT_FALSE(s.TableExists("Drop me"));
    auto q = s.GetQuery();
    q->SQL() << "SELECT COUNT(*) FROM KEEP_ME";
    q->Open();
    // The one inserted row is still there, so the DELETE inside the first name did not run.
    EXPECT_EQ(q->AsInteger(0), 1);
    // The lower-case table name must find KEEP_ME too.
    EXPECT_EQ(DS_GetMaxFieldInt(&s, "keep_me", "ID"), 1);
    // The first record through the dialect's row limit.
    QStringList fields;
    s.GetFieldNames(fields, "KEEP_ME");
    EXPECT_EQ(fields, QStringList{"ID"});
}

TEST(FirebirdExternalTable, ServerReadsTheWrittenRecords)
{
    QString error;
    const QString path = kvtest::createFirebirdDatabase("external", &error);
    if (path.isEmpty())
        GTEST_FAIL() << error.toStdString();
    const kvtest::DbServer &fb = kvtest::firebirdServer();
    // Doubles first: the server reads the record without gaps.
    TClientDataSet ds;
    // The external table further down declares only the three doubles and the integer, 3 * 8 + 4 =
    // 28 bytes a record. The string field NOTE must therefore add no bytes, or the columns of the
    // following records would shift.
    ds.SetFieldDefs({{"X", TFieldType::ftFloat},
                     {"Y", TFieldType::ftFloat},
                     {"Z", TFieldType::ftFloat},
                     {"ID", TFieldType::ftInteger},
                     {"NOTE", TFieldType::ftString}});
    ds.CreateDataSet();
    for (int i = 1; i <= 3; ++i) {
        ds.Append();
        ds.SetValue("X", 1000.5 * i);
        ds.SetValue("Y", -2.25 * i);
        // Only the second record has no Z; it is the one read back at the end.
        ds.SetValue("Z", i == 2 ? QVariant() : QVariant(0.125 * i));
        ds.SetValue("ID", i);
        ds.Post();
    }
    // In the server's own data directory, since the server process opens the file, not the client.
    const QString file = fb.DataDir + "/voxels.dat";
    TekFirebirdTableWriter w;
    w.Initialize(file);
    for (ds.First(); !ds.Eof(); ds.Next())
        w.AppendRecord(ds);
    // Comes before the table is created and queried, so that the server finds the complete file.
    w.Finalize();
    TekKvSourceFirebird s;
    connectToTestServer(s, path);
    s.SetOpen(true);
    ASSERT_TRUE(s.GetOpen());
    s.SQLConnection()->ExecSQL("CREATE TABLE EXT_VOXELS EXTERNAL FILE '" + file
                               + "' (X DOUBLE PRECISION, Y DOUBLE PRECISION, Z DOUBLE PRECISION, ID INTEGER)");
    auto q = s.SQLConnection()->OpenQuery("SELECT X, Y, Z, ID FROM EXT_VOXELS");
    ASSERT_EQ(q->RecordCount(), 3);
    // Record numbers count from 0, so 1 is the record written with i = 2: 1000.5 * 2 = 2001 and
    // -2.25 * 2 = -4.5.
    q->SetRecNo(1);
    EXPECT_DOUBLE_EQ(q->AsFloat(0), 2001.0);
    EXPECT_DOUBLE_EQ(q->AsFloat(1), -4.5);
    EXPECT_DOUBLE_EQ(q->AsFloat(2), 0.0); // a null is written as zero
    EXPECT_EQ(q->AsInteger(3), 2);
}

TEST(FirebirdImport, TypedRowsWithNullsAcrossCommits)
{
    QString error;
    const QString path = kvtest::createFirebirdDatabase("import", &error);
    if (path.isEmpty())
        GTEST_FAIL() << error.toStdString();
    TekKvSourceFirebird s;
    connectToTestServer(s, path);
    s.SetOpen(true);
    ASSERT_TRUE(s.GetOpen());
    TSqlConnection &c = *s.SQLConnection();
    // WHEN is a reserved word in Firebird, hence the underscore in the column name.
    c.ExecSQL("CREATE TABLE PTS (ID INTEGER NOT NULL PRIMARY KEY, X DOUBLE PRECISION, NAME VARCHAR(20), "
              "WHEN_ TIMESTAMP)");
    QTemporaryDir dir;
    // The fields are separated by semicolons because the numbers use a decimal comma: row 7 reads
    // "7;7,5;n7;..." and its X is 7.5.
    QByteArray csv = "ID;X;NAME;WHEN_\n";
    const int n = 5073; // one commit, full statements and a short last one
    for (int i = 1; i <= n; ++i)
        csv += QByteArray::number(i) + ";" + QByteArray::number(i) + ",5;n" + QByteArray::number(i)
               + ";2020-01-02 03:04:05\n";
    // Two kinds of missing values: row 6001 has empty fields, row 6002 ends after X. Both must
    // arrive as nulls.
    csv += "6001;;;\n6002;7,25\n";
    kvtest::writeFile(dir.filePath("pts.csv"), csv);
    const qint64 rows = TKalvoraDatabaseUtils::ImportCSVFileToConnection(
        c, dir.filePath("pts.csv"), "pts", BuildColTypeCodes({" INTEGER", " DOUBLE", " VARCHAR(20)", " DATETIME"}),
        ',');
    // The header line is not counted: 5073 + 2 = 5075.
    EXPECT_EQ(rows, n + 2);
    auto q = c.OpenQuery("SELECT COUNT(*), SUM(X), COUNT(NAME), MIN(WHEN_) FROM PTS");
    EXPECT_EQ(q->AsInteger(0), n + 2);
    // The sum of i + 0.5 over the n rows plus the 7.25 of row 6002; the null X of row 6001 adds
    // nothing. For 5073 rows that is 12870201 + 2536.5 + 7.25 = 12872744.75.
    EXPECT_DOUBLE_EQ(q->AsFloat(1), double(n) * (n + 1) / 2 + 0.5 * n + 7.25);
    // COUNT of a column skips nulls, so n shows that neither extra row got an empty string as its
    // name.
    EXPECT_EQ(q->AsInteger(2), n);
    EXPECT_EQ(q->AsDateTime(3), QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
    auto last = c.OpenQuery("SELECT X, NAME FROM PTS WHERE ID = 6001");
    EXPECT_TRUE(last->IsNull(0));
    EXPECT_TRUE(last->IsNull(1));
    // A bad value: everything since the last commit is rolled back, the error raised.
    kvtest::writeFile(dir.filePath("bad.csv"), "ID;X;NAME;WHEN_\n7001;1;a;\n7002;x;b;\n");
    // Row 7001 is good and comes before the bad "x" of row 7002, so it shows whether the rollback
    // takes the earlier rows along.
    EXPECT_THROW(TKalvoraDatabaseUtils::ImportCSVFileToConnection(c, dir.filePath("bad.csv"), "PTS",
                                                                  BuildColTypeCodes({" INTEGER", " DOUBLE"}), '.'),
                 EConvertError);
    EXPECT_EQ(c.OpenQuery("SELECT COUNT(*) FROM PTS WHERE ID > 7000")->AsInteger(0), 0);
    // The connection must be usable again after the error, with no transaction left open.
    EXPECT_FALSE(c.InTransaction());
}

} // namespace
