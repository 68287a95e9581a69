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
// executable `db`. ctest runs every test case in a process of its own, so a
// server starts once per test case there (once per run of the executable).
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
// Creates an empty database file in the server's folder; returns its path
// (empty on failure, with the reason in *error).
QString createFirebirdDatabase(const QString &name, QString *error = nullptr);

// PostgreSQL server (initdb + pg_ctl; as the user "kvdbtest" when the tests
// run as root); user postgres, trust authentication on loopback.
const DbServer &postgresServer();
// Creates an empty database; returns its name (empty on failure).
QString createPostgresDatabase(const QString &name, QString *error = nullptr);

} // namespace kvtest
