/*
 * Starts a Firebird and a PostgreSQL server in temporary folders, or adopts servers another
 * process has started, and creates databases in them. The first call for a server runs once under
 * a once_flag and looks into the shared file; only if that has no entry for the server does it
 * start one. The outcome, good or bad, stays in a static state object that the create functions
 * read and whose destructor stops a server this process started. The fixture calls take the other
 * path: they set a flag that turns those destructors off, write the states to a file, and later
 * stop the servers from that file alone.
 */
#include "kvTestServers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <unistd.h>

namespace kvtest {

namespace {

// The limit counts the pauses only: 15000 gives 150 attempts, and an attempt that hangs adds up to
// 200 ms of its own.
bool waitForPort(int port, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 100) {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
        if (s.waitForConnected(200))
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Returns the program's exit code, or a negative value when there is none: -1 not started, -2
// timed out and killed, -3 crashed. *out is written only once the program has ended, so after -1
// or -2 it still holds what it held before.
int run(const QString &program, const QStringList &args, const QProcessEnvironment &env, QString *out,
        const QByteArray &input = {}, int timeoutMs = 60000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    // Error output is merged in, since callers append *out to their error messages.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    if (!input.isEmpty())
        p.write(input);
    // Closing the input lets a program that reads commands, such as isql-fb, see the end of them
    // and exit instead of waiting until the timeout.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -2;
    }
    if (out)
        *out = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3;
}

// ---------------------------------------------------------------- Firebird

bool gKeepRunning = false; // the servers outlive this process (the run's shared servers)

// A pid of 0 means that this process started no server, which is also the case when the values
// came from the shared file. The destructor's body runs before the members are destroyed, so the
// server is stopped before its folder is deleted.
struct FirebirdState
{
    DbServer server;
    std::unique_ptr<QTemporaryDir> dir;
    qint64 pid = 0;
    QProcessEnvironment env;
    ~FirebirdState()
    {
        if (pid > 0 && !gKeepRunning) {
            ::kill(pid_t(pid), SIGTERM);
            // Signal 0 only asks whether the process still exists. The server was started detached
            // and cannot be waited for as a child, hence the polling, for at most 50 x 100 ms = 5
            // s.
            for (int i = 0; i < 50 && ::kill(pid_t(pid), 0) == 0; ++i)
                QThread::msleep(100);
            ::kill(pid_t(pid), SIGKILL);
        }
    }
};

FirebirdState &firebird()
{
    static FirebirdState state;
    return state;
}

// Ok is set on the last line only, so each early return leaves it false with the reason in Error.
void startFirebird(FirebirdState &st)
{
    DbServer &s = st.server;
    const QString lib = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");
    const QString server = QStringLiteral("/usr/sbin/firebird");
    const QString security = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
    if (!QFileInfo(server).isExecutable() || !QFileInfo(security).isFile() || !QFileInfo(lib).isDir()) {
        s.Error = QStringLiteral("Firebird 3 server is not installed");
        return;
    }
    st.dir = std::make_unique<QTemporaryDir>();
    const QString root = st.dir->path();
    QDir().mkpath(root + QStringLiteral("/lock"));
    QDir().mkpath(root + QStringLiteral("/data"));
    // The FIREBIRD variable set below makes this folder the server's home, so the installed parts
    // must be found in it. Links are enough for those; the configuration and the security database
    // have to be private files.
    for (const char *x : {"plugins", "intl", "lib", "firebird.msg", "plugins.conf"})
        QFile::link(lib + QLatin1Char('/') + QLatin1String(x), root + QLatin1Char('/') + QLatin1String(x));
    QFile::copy(security, root + QStringLiteral("/security3.fdb"));
    // QFile::copy takes over the permissions of the source, and the password is about to be
    // written into the copy.
    QFile::setPermissions(root + QStringLiteral("/security3.fdb"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    s.Port = freeTcpPort();
    s.User = QStringLiteral("SYSDBA");
    s.Password = QStringLiteral("kvtest");
    s.DataDir = root + QStringLiteral("/data");
    QFile conf(root + QStringLiteral("/firebird.conf"));
    conf.open(QIODevice::WriteOnly);
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n"
                              "ExternalFileAccess = Full\nServerMode = Super\n")
                   .arg(s.Port)
                   .arg(root + QStringLiteral("/security3.fdb"))
                   .toUtf8());
    conf.close();
    st.env = QProcessEnvironment::systemEnvironment();
    st.env.insert(QStringLiteral("FIREBIRD"), root);
    st.env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    // This has to come before the server is used, as clients log in with this password.
    QString out;
    // The password of SYSDBA in the private security database (embedded access).
    const int rc =
        run(QStringLiteral("isql-fb"),
            {QStringLiteral("-q"), QStringLiteral("-user"), s.User, root + QStringLiteral("/security3.fdb")}, st.env,
            &out, QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1'; COMMIT;\n").arg(s.Password).toUtf8());
    if (rc != 0) {
        s.Error = QStringLiteral("Setting up the Firebird security database failed: ") + out;
        return;
    }
    // A detached process survives the QProcess object, which goes away at the end of this
    // function. The pid goes straight into the state, so the destructor stops the server even if
    // the port never opens.
    QProcess p;
    p.setProcessEnvironment(st.env);
    p.setProgram(server);
    p.setStandardOutputFile(root + QStringLiteral("/server.log"));
    p.setStandardErrorFile(root + QStringLiteral("/server.log"));
    if (!p.startDetached(&st.pid)) {
        s.Error = QStringLiteral("Cannot start the Firebird server");
        return;
    }
    if (!waitForPort(s.Port, 15000)) {
        s.Error = QStringLiteral("The Firebird server did not start listening");
        return;
    }
    s.Ok = true;
}

// ---------------------------------------------------------------- PostgreSQL

struct PostgresState
{
    DbServer server;
    std::unique_ptr<QTemporaryDir> dir;
    QString pgCtl;
    QStringList asUser;  // runuser prefix when running as root
    bool shared = false; // started by another process, stopped by it
    // The folder member is destroyed after this body, so pg_ctl still finds the data directory. An
    // immediate stop skips the orderly shutdown, which does not matter for data that is deleted
    // next.
    ~PostgresState()
    {
        if (server.Ok && !shared && !gKeepRunning) {
            QString out;
            QStringList args = asUser;
            args << pgCtl << QStringLiteral("-D") << server.DataDir << QStringLiteral("-m")
                 << QStringLiteral("immediate") << QStringLiteral("-w") << QStringLiteral("stop");
            // The program is whatever comes first: runuser when the tests run as root, otherwise
            // pg_ctl itself.
            const QString prog = args.takeFirst();
            run(prog, args, QProcessEnvironment::systemEnvironment(), &out);
        }
    }
};

PostgresState &postgres()
{
    static PostgresState state;
    return state;
}

// Walks the version folders from the last name back and takes the first with an executable initdb.
// With 14 and 16 present, 16 is tried first, and 14 is used if 16 holds client programs only.
QString postgresBin()
{
    QDir base(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (int i = int(versions.size()) - 1; i >= 0; --i) {
        const QString bin = base.filePath(versions[i] + QStringLiteral("/bin"));
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable())
            return bin;
    }
    return {};
}

void startPostgres(PostgresState &st)
{
    DbServer &s = st.server;
    const QString bin = postgresBin();
    if (bin.isEmpty()) {
        s.Error = QStringLiteral("PostgreSQL server is not installed");
        return;
    }
    st.pgCtl = bin + QStringLiteral("/pg_ctl");
    // initdb and the server refuse to run as root, so root hands these commands to an ordinary
    // user through runuser.
    if (::getuid() == 0) {
        QString out;
        if (run(QStringLiteral("id"), {QStringLiteral("kvdbtest")}, QProcessEnvironment::systemEnvironment(), &out)
            != 0) {
            s.Error = QStringLiteral("The user kvdbtest is missing (scripts/install-deps makes it)");
            return;
        }
        st.asUser = {QStringLiteral("runuser"), QStringLiteral("-u"), QStringLiteral("kvdbtest"), QStringLiteral("--")};
    }
    st.dir = std::make_unique<QTemporaryDir>();
    const QString root = st.dir->path();
    s.DataDir = root + QStringLiteral("/pgdata");
    QDir().mkpath(s.DataDir);
    if (!st.asUser.isEmpty()) {
        // QTemporaryDir makes its folder accessible to its owner alone. The execute bits let
        // kvdbtest pass through to the data directory without being able to list the folder.
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        QString out;
        run(QStringLiteral("chown"), {QStringLiteral("kvdbtest:"), s.DataDir}, QProcessEnvironment::systemEnvironment(),
            &out);
    }
    // PostgreSQL refuses a data directory that is open to other users.
    QFile::setPermissions(s.DataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    s.Port = freeTcpPort();
    s.User = QStringLiteral("postgres");
    QStringList args = st.asUser;
    // With trust authentication no password is asked, so Password stays empty.
    args << bin + QStringLiteral("/initdb") << QStringLiteral("-D") << s.DataDir << QStringLiteral("-U")
         << QStringLiteral("postgres") << QStringLiteral("-A") << QStringLiteral("trust") << QStringLiteral("-E")
         << QStringLiteral("UTF8") << QStringLiteral("--no-sync");
    QString prog = args.takeFirst();
    QString out;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Fixes the locale of the new cluster, whatever the machine's settings are.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    if (run(prog, args, env, &out, {}, 120000) != 0) {
        s.Error = QStringLiteral("initdb failed: ") + out;
        return;
    }
    args = st.asUser;
    // The -k option puts the Unix socket into the data directory, as the system's usual socket
    // folder may not be writable for this user. The -l option sends the server's output to a file
    // rather than into the pipe run() reads.
    args << st.pgCtl << QStringLiteral("-D") << s.DataDir << QStringLiteral("-l")
         << s.DataDir + QStringLiteral("/log.txt") << QStringLiteral("-o")
         << QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(s.Port).arg(s.DataDir)
         << QStringLiteral("-w") << QStringLiteral("start");
    prog = args.takeFirst();
    if (run(prog, args, env, &out, {}, 60000) != 0) {
        s.Error = QStringLiteral("pg_ctl start failed: ") + out;
        return;
    }
    s.Ok = waitForPort(s.Port, 15000);
    if (!s.Ok)
        s.Error = QStringLiteral("PostgreSQL did not start listening");
}

// The run's shared servers: `kv_test_servers start FILE` (a ctest fixture)
// writes what it started into FILE, and every db test names FILE in
// KV_TEST_SERVERS_FILE; without it each test executable starts its own.
QString sharedFile()
{
    return qEnvironmentVariable("KV_TEST_SERVERS_FILE");
}

// An empty file name or an unreadable file gives an empty map, which callers take as "no shared
// servers". Lines are cut at the first '=', so a value may itself contain one.
QMap<QString, QString> readShared(const QString &AFileName = sharedFile())
{
    QMap<QString, QString> values;
    QFile f(AFileName);
    if (AFileName.isEmpty() || !f.open(QIODevice::ReadOnly))
        return values;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const int eq = int(line.indexOf(QLatin1Char('=')));
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

// The result says whether the file has an entry for this server, not whether the server works. An
// entry with ok=0 also gives true, so the test reports the fixture's error instead of trying to
// start a server of its own.
bool fromShared(const QMap<QString, QString> &v, const QString &prefix, DbServer &s)
{
    if (!v.contains(prefix + QStringLiteral("ok")))
        return false;
    s.Ok = v.value(prefix + QStringLiteral("ok")) == QLatin1String("1");
    s.Error = v.value(prefix + QStringLiteral("error"));
    s.Host = v.value(prefix + QStringLiteral("host"), s.Host);
    s.Port = v.value(prefix + QStringLiteral("port")).toInt();
    s.User = v.value(prefix + QStringLiteral("user"));
    s.Password = v.value(prefix + QStringLiteral("password"));
    s.DataDir = v.value(prefix + QStringLiteral("datadir"));
    return true;
}

// Writes the lines fromShared() reads back; prefix "fb." and port 40123 give "fb.port=40123". The
// keys must match in both functions.
QString toShared(const QString &prefix, const DbServer &s)
{
    QString text;
    const auto put = [&](const char *key, const QString &value) {
        QString flat = value;
        // An error may hold several lines of tool output, and a line break would end the value
        // early when it is read back.
        flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += prefix + QLatin1String(key) + QLatin1Char('=') + flat + QLatin1Char('\n');
    };
    put("ok", s.Ok ? QStringLiteral("1") : QStringLiteral("0"));
    put("error", s.Error);
    put("host", s.Host);
    put("port", QString::number(s.Port));
    put("user", s.User);
    put("password", s.Password);
    put("datadir", s.DataDir);
    return text;
}

// A database name of this process: test executables share the servers and
// run side by side.
QString processName(const QString &name)
{
    return name + QStringLiteral("_%1").arg(::getpid());
}

} // namespace

// Port 0 makes the system choose a free port, which is released again here so that the server can
// take it.
int freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

const DbServer &firebirdServer()
{
    static std::once_flag once;
    // A failed start is remembered as well: later calls return the same Error and do not try
    // again.
    std::call_once(once, [] {
        if (!fromShared(readShared(), QStringLiteral("fb."), firebird().server))
            startFirebird(firebird());
    });
    return firebird().server;
}

QString createFirebirdDatabase(const QString &name, QString *error)
{
    const DbServer &s = firebirdServer();
    if (!s.Ok) {
        if (error)
            *error = s.Error;
        return {};
    }
    const QString path = s.DataDir + QLatin1Char('/') + processName(name) + QStringLiteral(".fdb");
    // CREATE DATABASE fails on an existing file, so a second call with the same name replaces the
    // first database.
    QFile::remove(path);
    QString out;
    const QString sql =
        QStringLiteral("CREATE DATABASE '%1/%2:%3' USER '%4' PASSWORD '%5' DEFAULT CHARACTER SET UTF8;\n")
            .arg(s.Host)
            .arg(s.Port)
            .arg(path, s.User, s.Password);
    // The tool connects over TCP to host/port, so it must not pick up a server home from the
    // caller's environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD"));
    if (run(QStringLiteral("isql-fb"), {QStringLiteral("-q")}, env, &out, sql.toUtf8()) != 0
        || !QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("Creating the Firebird database failed: ") + out;
        return {};
    }
    return path;
}

const DbServer &postgresServer()
{
    static std::once_flag once;
    std::call_once(once, [] {
        PostgresState &st = postgres();
        const QMap<QString, QString> v = readShared();
        if (fromShared(v, QStringLiteral("pg."), st.server)) {
            // Keeps the destructor from stopping a server that other test executables still use.
            // The pg_ctl path is needed all the same, as createdb is looked up beside it.
            st.shared = true;
            st.pgCtl = v.value(QStringLiteral("pg.pgctl"));
        } else {
            startPostgres(st);
        }
    });
    return postgres().server;
}

QString createPostgresDatabase(const QString &name, QString *error)
{
    const DbServer &s = postgresServer();
    if (!s.Ok) {
        if (error)
            *error = s.Error;
        return {};
    }
    QString out;
    const QString bin = QFileInfo(postgres().pgCtl).absolutePath();
    const int rc = run(bin + QStringLiteral("/createdb"),
                       {QStringLiteral("-h"), s.Host, QStringLiteral("-p"), QString::number(s.Port),
                        QStringLiteral("-U"), s.User, processName(name)},
                       QProcessEnvironment::systemEnvironment(), &out);
    // A database that already exists counts as success and keeps its contents, unlike the Firebird
    // case.
    if (rc != 0 && !out.contains(QLatin1String("already exists"))) {
        if (error)
            *error = QStringLiteral("createdb failed: ") + out;
        return {};
    }
    return processName(name);
}

// False means only that the file could not be opened. A server that failed to start is recorded in
// the file with its error.
bool startSharedServers(const QString &file)
{
    const DbServer &fb = firebirdServer();
    const DbServer &pg = postgresServer();
    gKeepRunning = true;
    // The folder is null if the start gave up before creating it. Otherwise it must outlive this
    // process, as the server goes on working in it.
    if (firebird().dir)
        firebird().dir->setAutoRemove(false);
    if (postgres().dir)
        postgres().dir->setAutoRemove(false);
    QString text = toShared(QStringLiteral("fb."), fb) + toShared(QStringLiteral("pg."), pg);
    text += QStringLiteral("fb.pid=%1\nfb.root=%2\npg.pgctl=%3\npg.asuser=%4\npg.root=%5\n")
                .arg(firebird().pid)
                .arg(firebird().dir ? firebird().dir->path() : QString())
                .arg(postgres().pgCtl)
                .arg(postgres().asUser.join(QLatin1Char(' ')))
                .arg(postgres().dir ? postgres().dir->path() : QString());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Restricted before anything is written, because the text contains a password.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(text.toUtf8());
    return true;
}

// Runs in a different process from the start, so the static states here are empty and everything
// comes from the file.
void stopSharedServers(const QString &file)
{
    const QMap<QString, QString> v = readShared(file);
    if (v.isEmpty())
        return;
    const qint64 pid = v.value(QStringLiteral("fb.pid")).toLongLong();
    // The test matters because kill() takes 0 and negative numbers as process groups; a missing or
    // unreadable value converts to 0.
    if (pid > 0) {
        ::kill(pid_t(pid), SIGTERM);
        for (int i = 0; i < 50 && ::kill(pid_t(pid), 0) == 0; ++i)
            QThread::msleep(100);
        ::kill(pid_t(pid), SIGKILL);
    }
    if (v.value(QStringLiteral("pg.ok")) == QLatin1String("1")) {
        // "runuser -u kvdbtest --" splits back into four arguments, and an empty value into none,
        // which leaves pg_ctl as the program.
        QStringList args = v.value(QStringLiteral("pg.asuser")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        args << v.value(QStringLiteral("pg.pgctl")) << QStringLiteral("-D") << v.value(QStringLiteral("pg.datadir"))
             << QStringLiteral("-m") << QStringLiteral("immediate") << QStringLiteral("-w") << QStringLiteral("stop");
        const QString prog = args.takeFirst();
        QString out;
        run(prog, args, QProcessEnvironment::systemEnvironment(), &out);
    }
    for (const char *key : {"fb.root", "pg.root"}) {
        const QString root = v.value(QLatin1String(key));
        // Only folders below the temporary path are deleted, whatever the file names.
        if (!root.isEmpty() && root.startsWith(QDir::tempPath()))
            QDir(root).removeRecursively();
    }
    QFile::remove(file);
}

} // namespace kvtest
