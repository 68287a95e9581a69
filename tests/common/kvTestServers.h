#pragma once
// Private database servers for tests: each is started on first use, once per
// test executable, on loopback, on a free port, in a temporary folder, and
// stopped when the executable ends. Nothing of the machine's own servers is
// used or changed.
//
//   const kvtest::DbServer &fb = kvtest::firebirdServer();
//   if (!fb.Ok) GTEST_SKIP() << fb.Error;
//   QString path = kvtest::createFirebirdDatabase("jupiter");
//
// A test folder uses it by listing ../../common/kvTestServers.cpp among the
// sources of its kv_add_tests (Qt6::Network among the DEPS) and labelling the
// executable `db`. Under ctest the servers are started once for the whole run
// by the fixture test DbServers.Start (`kv_test_servers start FILE`) and
// stopped by DbServers.Stop; the db tests find them through the file named in
// KV_TEST_SERVERS_FILE. Run by hand, an executable starts its own.
#include <QString>

namespace kvtest {

struct DbServer
{
    bool Ok = false;
    QString Error; // why the server is not there
    QString Host = QStringLiteral("127.0.0.1");
    int Port = 0;
    QString User;
    QString Password;
    QString DataDir; // private folder of the server's files
};

// A TCP port on loopback nobody listens on right now.
int freeTcpPort();

// Firebird 3 server (SuperServer) with its own configuration and security
// database; user SYSDBA.
const DbServer &firebirdServer();
// Creates an empty database file in the server's folder (the name gets this
// process's id appended, since executables share the server); returns its path
// (empty on failure, with the reason in *error).
QString createFirebirdDatabase(const QString &name, QString *error = nullptr);

// PostgreSQL server (initdb + pg_ctl; as the user "kvdbtest" when the tests
// run as root); user postgres, trust authentication on loopback.
const DbServer &postgresServer();
// Creates an empty database (the name gets this process's id appended);
// returns its name (empty on failure).
QString createPostgresDatabase(const QString &name, QString *error = nullptr);

// The fixture's side: starts both servers, writes what a test needs into
// FILE (owner-only) and leaves them running; stops them again from FILE.
bool startSharedServers(const QString &file);
void stopSharedServers(const QString &file);

} // namespace kvtest
