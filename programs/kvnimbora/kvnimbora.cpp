// kvnimbora: the cloud data service of the suite (see kvnimbora.md).
#include "kvNbConnection.h"
#include "kvNbService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHostAddress>
#include <QHttpServer>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Gives back the exit code 1, so that main can report a failure and leave in one return statement.
int NbFail(const QString &AText)
{
    std::fprintf(stderr, "kvnimbora: %s\n", qPrintable(AText));
    return 1;
}

// A password from the first line of standard input (never from the command line).
QString NbReadPassword()
{
    // readLine drops the line's end but keeps blanks, so a space before or after the password is
    // part of it.
    QTextStream in(stdin);
    return in.readLine();
}

// Gives the JSON object of a file. A failure shows only in AError: the object is empty then, but a
// file holding {} gives an empty object too, and that is no error. AError is not cleared here, so
// it must come in empty for the caller's test to mean anything.
QJsonObject NbReadEntry(const QString &AFile, QString &AError)
{
    QFile f(AFile);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("Cannot read ") + AFile;
        return {};
    }
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &e);
    // Valid JSON with something else at the top, such as an array, is refused as well, because the
    // entry has to have named fields.
    if (!d.isObject())
        AError = QStringLiteral("%1 is not a JSON object: %2").arg(AFile, e.errorString());
    // For a document that is not an object this is an empty one, so both ways of failing return
    // the same.
    return d.object();
}

} // namespace

// The environment and the heap are set up first, before Qt or any worker thread runs. Then the
// options are read, the key is loaded and the catalogue opened, in this order for every command.
// The administrative commands do one thing and return 0 or 1; serve alone goes on to the listening
// part and stays in the event loop.
int main(int argc, char **argv)
{
    // Dates of the databases are converted in the machine's zone row by row;
    // with TZ unset the C library looks at the zone file again for each of
    // them. Named once, it is read once.
    if (!qEnvironmentVariableIsSet("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
#ifdef __GLIBC__
    // The pieces of the answers (up to some 300 KB each) are made on the
    // workers and let go on the service's thread all the time: they stay in
    // the heap, instead of each being mapped and faulted in anew and the heap
    // handed back to the system after it. What the heap keeps is its peak.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
    // 64 MB of free space at the top of the heap before any goes back to the system; the line
    // above sets 4 MB as the size from which a piece is mapped on its own, well over the 300 KB of
    // an answer's piece. Setting these by hand also stops glibc from moving the mapping threshold
    // by itself.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // Each thread (sixteen for the statements, the pool's for the requests)
    // took an arena of its own, and each arena kept its own share of freed
    // pieces: with 32 clients at once the service grew from 45 to 61 MB over
    // 30 rounds and was still growing. Four arenas shared by all stay flat
    // (42-46 MB) and answer as fast.
    mallopt(M_ARENA_MAX, 4);
#endif
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvnimbora"));
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral(
        "The cloud data service.\n"
        "  serve                         answer clients\n"
        "  add-user NAME                 service user (password on the first line of stdin)\n"
        "  add-portal ID NAME public|private\n"
        "  add-portal-user ID NAME ROLE  portal user (password on stdin); --service-user names the service\n"
        "                                user that has its rights\n"
        "  add-source ENTRY.json         served dataset (its database password in KV_NB_SOURCE_PASSWORD)\n"
        "  add-grid ENTRY.json GRID.grd  served grid from a Surfer ASCII grid\n"
        "The catalogue database's password is read from KV_NB_DB_PASSWORD. serve and add-source need the\n"
        "service's key file (--secret-file or KV_NB_SECRET_FILE), which protects the stored passwords."));
    cli.addHelpOption();
    cli.addPositionalArgument(QStringLiteral("command"), QStringLiteral("what to do"));
    // Each option is kept as an object, because the same object is used again to read its value
    // further down. The defaults are texts like any value from the command line and are turned
    // into numbers where they are used.
    const QCommandLineOption dbHost(QStringLiteral("db-host"), QStringLiteral("catalogue host"), QStringLiteral("host"),
                                    QStringLiteral("127.0.0.1"));
    const QCommandLineOption dbPort(QStringLiteral("db-port"), QStringLiteral("catalogue port"), QStringLiteral("port"),
                                    QStringLiteral("5432"));
    const QCommandLineOption dbName(QStringLiteral("db-name"), QStringLiteral("catalogue database"),
                                    QStringLiteral("name"), QStringLiteral("nimbora"));
    const QCommandLineOption dbUser(QStringLiteral("db-user"), QStringLiteral("catalogue user"), QStringLiteral("user"),
                                    QStringLiteral("postgres"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("address to listen on"),
                                    QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("port (0: any free one)"),
                                  QStringLiteral("port"), QStringLiteral("50567"));
    // Mainly of use with port 0, where the number is known only once the system has chosen it.
    const QCommandLineOption portFile(QStringLiteral("port-file"), QStringLiteral("write the port to this file"),
                                      QStringLiteral("file"));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("TLS certificate (PEM)"),
                                  QStringLiteral("file"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("TLS private key (PEM)"),
                                 QStringLiteral("file"));
    const QCommandLineOption timeout(QStringLiteral("session-timeout"),
                                     QStringLiteral("seconds a session may stay unused"), QStringLiteral("seconds"),
                                     QStringLiteral("1800"));
    // Has no default value of its own, so that isSet can tell whether to fall back on the
    // environment variable.
    const QCommandLineOption secret(QStringLiteral("secret-file"),
                                    QStringLiteral("the service's key file (default: KV_NB_SECRET_FILE)"),
                                    QStringLiteral("file"));
    const QCommandLineOption sendTimeout(
        QStringLiteral("send-timeout"),
        QStringLiteral("seconds an answer may wait without its reader taking any of it before the connection is cut"),
        QStringLiteral("seconds"), QStringLiteral("60"));
    const QCommandLineOption maxSessions(QStringLiteral("max-sessions-per-user"),
                                         QStringLiteral("sessions one user may hold (a login beyond them ends the "
                                                        "user's least recently used one)"),
                                         QStringLiteral("count"), QStringLiteral("100"));
    const QCommandLineOption publicUser(QStringLiteral("public-user"),
                                        QStringLiteral("the account everyone logs in as: its sessions and failed "
                                                       "logins count per address (empty: none)"),
                                        QStringLiteral("name"), QStringLiteral("KvPublic"));
    const QCommandLineOption serviceUser(QStringLiteral("service-user"),
                                         QStringLiteral("add-portal-user: the service user that has the portal "
                                                        "user's rights"),
                                         QStringLiteral("name"));
    const QCommandLineOption blockRows(QStringLiteral("block-rows"),
                                       QStringLiteral("rows of a small box read at once from a served database (a "
                                                      "box with more is read again row by row)"),
                                       QStringLiteral("count"), QStringLiteral("4096"));
    const QCommandLineOption headerTimeout(
        QStringLiteral("header-timeout"),
        QStringLiteral("seconds a request's header may take to arrive before the connection is closed"),
        QStringLiteral("seconds"), QStringLiteral("5"));
    const QCommandLineOption bodyTimeout(
        QStringLiteral("body-timeout"),
        QStringLiteral("seconds a request's body may take to arrive after its header before the connection is closed"),
        QStringLiteral("seconds"), QStringLiteral("30"));
    const QCommandLineOption maxConnections(
        QStringLiteral("max-connections"),
        QStringLiteral("connections in all (0: as many as the descriptors the process may open allow)"),
        QStringLiteral("count"), QStringLiteral("0"));
    const QCommandLineOption maxUnfinished(QStringLiteral("max-unfinished"),
                                           QStringLiteral("connections whose request is on its way, in all"),
                                           QStringLiteral("count"), QStringLiteral("1024"));
    const QCommandLineOption maxUnfinishedPerAddress(
        QStringLiteral("max-unfinished-per-address"),
        QStringLiteral("connections whose request is on its way, from one address"), QStringLiteral("count"),
        QStringLiteral("64"));
    const QCommandLineOption bodiesOnTheWay(
        QStringLiteral("bodies-on-the-way"),
        QStringLiteral("megabytes of request bodies on their way, in all (a body past them is refused)"),
        QStringLiteral("MB"), QStringLiteral("64"));
    const QCommandLineOption answersWaiting(
        QStringLiteral("answers-waiting"),
        QStringLiteral("megabytes of answers that wait for their readers, in all (an answer past them is refused)"),
        QStringLiteral("MB"), QStringLiteral("256"));
    // An option has to be in this list to be known to the parser: one that is declared above but
    // left out here would be refused on the command line, and reading it would give an empty text.
    cli.addOptions({dbHost,         dbPort,        dbName,
                    dbUser,         listen,        port,
                    portFile,       cert,          key,
                    timeout,        secret,        sendTimeout,
                    maxSessions,    publicUser,    serviceUser,
                    blockRows,      headerTimeout, bodyTimeout,
                    maxConnections, maxUnfinished, maxUnfinishedPerAddress,
                    bodiesOnTheWay, answersWaiting});
    // Ends the program itself for --help and for an unknown option, so the code below sees only
    // options that were declared. Their values are not checked here.
    cli.process(app);
    const QStringList args = cli.positionalArguments();
    if (args.isEmpty())
        return NbFail(QStringLiteral("no command given (try --help)"));

    TNbCatalogueSettings cat;
    cat.Host = cli.value(dbHost);
    cat.Port = cli.value(dbPort).toInt();
    cat.Database = cli.value(dbName);
    cat.User = cli.value(dbUser);
    // Taken from the environment, as a command line can be read by other users of the machine in
    // the process list. With the variable unset the password is empty.
    cat.Password = qEnvironmentVariable("KV_NB_DB_PASSWORD");
    TNbService service(cat);
    QString error;
    const QString command = args.first();
    // The key that protects the stored passwords lives outside the catalogue.
    const QString secretFile = cli.isSet(secret) ? cli.value(secret) : qEnvironmentVariable("KV_NB_SECRET_FILE");
    // Just these two commands cannot do without the key. The others load it when a file is named,
    // and then they depend on it too: add-user with KV_NB_SECRET_FILE set ends here if no key
    // comes back, before the catalogue is opened.
    const bool needsKey = command == QLatin1String("serve") || command == QLatin1String("add-source");
    if (needsKey || !secretFile.isEmpty()) {
        const QByteArray serviceKey = NbReadServiceKey(secretFile, error);
        if (serviceKey.isEmpty())
            return NbFail(error);
        service.SetServiceKey(serviceKey);
    }
    // Comes before the command is looked at, so even a mistyped command needs a catalogue that can
    // be opened before it is reported as unknown.
    if (!service.Open(error))
        return NbFail(error);
    service.SessionTimeoutSeconds = cli.value(timeout).toInt();
    service.MaxSessionsPerUser = cli.value(maxSessions).toInt();
    service.PublicUser = cli.value(publicUser);
    // At least one row, also for 0, a negative number or a text that is no number, which toInt
    // reads as 0.
    service.BlockRows = std::max(1, cli.value(blockRows).toInt());

    // args counts the command itself, so "add-user NAME" has size 2. Standard input is read only
    // once command and count fit; with a wrong count the program does not stop to wait for a
    // password.
    if (command == QLatin1String("add-user") && args.size() == 2)
        return service.AddUser(args[1], NbReadPassword(), error) ? 0 : NbFail(error);
    // Only the exact word public makes a public portal; any other third argument makes a private
    // one.
    if (command == QLatin1String("add-portal") && args.size() == 4)
        return service.AddPortal(args[1].toInt(), args[2], args[3] == QLatin1String("public"), error) ? 0
                                                                                                      : NbFail(error);
    // The password goes in between the name and the role, unlike the order on the command line.
    // Without --service-user the name handed over is empty.
    if (command == QLatin1String("add-portal-user") && args.size() == 4)
        return service.AddPortalUser(args[1].toInt(), args[2], NbReadPassword(), args[3], cli.value(serviceUser), error)
                   ? 0
                   : NbFail(error);
    // Both commands begin with the same entry file; add-grid takes the grid file as a further
    // argument.
    if ((command == QLatin1String("add-source") && args.size() == 2)
        || (command == QLatin1String("add-grid") && args.size() == 3)) {
        QJsonObject entry = NbReadEntry(args[1], error);
        if (!error.isEmpty())
            return NbFail(error);
        // Replaces a SrcPassword that the entry file may hold, even by an empty one when the
        // variable is unset. A password written into the file is therefore not used.
        entry.insert(QStringLiteral("SrcPassword"), qEnvironmentVariable("KV_NB_SOURCE_PASSWORD"));
        const bool ok = command == QLatin1String("add-source") ? service.AddSource(entry, error)
                                                               : service.AddGrid(entry, args[2], error);
        return ok ? 0 : NbFail(error);
    }
    // A known command with the wrong number of arguments ends here too: "add-portal 3 North" has
    // size 3 where 4 is asked for, so it matches none of the branches above.
    if (command != QLatin1String("serve"))
        return NbFail(QStringLiteral("unknown command or wrong arguments: ") + args.join(QLatin1Char(' ')));

    QHostAddress address;
    if (!address.setAddress(cli.value(listen)))
        return NbFail(QStringLiteral("not an address: ") + cli.value(listen));
    // One of the two options is enough to ask for TLS. If the other is missing, its file name is
    // empty and opening it fails below, so the service stops instead of going on without TLS.
    const bool tls = cli.isSet(cert) || cli.isSet(key);
    if (!tls && !address.isLoopback())
        return NbFail(QStringLiteral("the service answers other machines only over TLS: give --cert and --key"));
    // Declared after the service and so destroyed before it: what Install puts on the server can
    // rely on the service for as long as the server exists.
    QHttpServer server;
    service.Install(server);
    // Declared outside the branch because its address is passed to NbListen further down.
    QSslConfiguration tlsSetup;
    if (tls) {
        QFile cf(cli.value(cert)), kf(cli.value(key));
        if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly))
            return NbFail(QStringLiteral("the certificate or key cannot be read"));
        // Takes the first certificate found in the file; any that follow it are not read.
        const QSslCertificate c(&cf, QSsl::Pem);
        // Only an RSA key without a passphrase can be read this way. A key of another kind comes
        // out null and is refused with the message below, even if the file is PEM.
        const QSslKey k(&kf, QSsl::Rsa, QSsl::Pem);
        if (c.isNull() || k.isNull())
            return NbFail(QStringLiteral("the certificate or key is not PEM"));
        tlsSetup.setLocalCertificate(c);
        tlsSetup.setPrivateKey(k);
        tlsSetup.setProtocol(QSsl::SecureProtocols);
    }
    TNbConnectionLimits limits;
    // The lower bounds keep a limit from becoming 0 or negative. A text that is no number counts
    // as 0, so "--send-timeout abc" gives one second.
    limits.SendTimeoutSeconds = std::max(1, cli.value(sendTimeout).toInt());
    limits.HeaderTimeoutSeconds = std::max(1, cli.value(headerTimeout).toInt());
    limits.BodyTimeoutSeconds = std::max(1, cli.value(bodyTimeout).toInt());
    // The one limit where 0 is kept, since it stands for as many as the open descriptors allow;
    // negative numbers become 0.
    limits.MaxConnections = std::max(0, cli.value(maxConnections).toInt());
    limits.MaxUnfinished = std::max(1, cli.value(maxUnfinished).toInt());
    limits.MaxUnfinishedPerAddress = std::max(1, cli.value(maxUnfinishedPerAddress).toInt());
    // Megabytes to bytes: the default 64 becomes 67108864. The bound is taken as qint64 so that
    // the shift is done in 64 bits; in 32 bits, 2048 MB would already overflow.
    limits.MaxBodyBytesOnTheWay = std::max<qint64>(1, cli.value(bodiesOnTheWay).toLongLong()) << 20;
    limits.MaxAnswerBytesWaiting = std::max<qint64>(1, cli.value(answersWaiting).toLongLong()) << 20;
    QString listenError;
    // The port really bound, which differs from the one asked for when that is 0. A result of 0
    // can be no bound port and so marks failure, with the reason in listenError. A null TLS setup
    // means plain connections.
    const quint16 bound =
        NbListen(server, address, quint16(cli.value(port).toInt()), tls ? &tlsSetup : nullptr, limits, listenError);
    if (bound == 0)
        return NbFail(
            QStringLiteral("cannot listen on %1:%2: %3").arg(cli.value(listen), cli.value(port), listenError));
    // Comes after NbListen, because the number to write is not known earlier.
    if (cli.isSet(portFile)) {
        // Written whole and then renamed into place, so that whoever waits for
        // the file never reads it empty or half written.
        QSaveFile pf(cli.value(portFile));
        // commit does the renaming. If a step fails, the temporary file is dropped and a port file
        // already there stays as it was; the service then ends instead of running on a port its
        // starter cannot learn.
        if (!pf.open(QIODevice::WriteOnly) || pf.write(QByteArray::number(bound)) < 0 || !pf.commit())
            return NbFail(QStringLiteral("cannot write the port file %1").arg(cli.value(portFile)));
    }
    std::fprintf(stderr, "kvnimbora: listening on %s:%u%s\n", qPrintable(address.toString()), unsigned(bound),
                 tls ? " (TLS)" : "");
    // Runs the event loop until the application quits. The service, the server and the TLS setup
    // are locals of main and live on while it runs.
    return app.exec();
}
