#pragma once
// Our cloud data service (kvnimbora) for tests: a private PostgreSQL on
// loopback (the shared test server) holds the catalogue and the borehole
// fixture; the service is started on a free loopback port and stopped when
// the test executable ends. A small Surfer grid is served beside the wells,
// and the same boreholes as "Jupiter slow", whose lithology rows take the
// database SlowReadSeconds to read (longer than the client's idle time),
// and a GERDA database (the 1D-model, 2D-model and log fixtures, and the
// 1D models' layer table MODELLAYERS) as "GERDA test", its boreholes as the
// Jupiter dataset "GERDA boreholes".
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace cloudtest {

// Seconds the database of "Jupiter slow" takes for each read of its
// lithology rows.
constexpr int SlowReadSeconds = 6;

struct Service
{
    bool Ok = false;
    bool Unavailable = false; // the program is not built or there is no PostgreSQL
    QString Error;
    QString Host = QStringLiteral("127.0.0.1");
    int Port = 0;
    QString GridFile;        // the served grid as a local file
    QString WellsFile;       // the borehole fixture in SQLite
    QString GerdaModelsFile; // the 1D- and 2D-model fixtures in SQLite
    QString GerdaLogsFile;   // the log fixture in SQLite
    QString GerdaDatabase;   // the served GERDA database (PostgreSQL)
    QString JupiterDatabase; // the served borehole database of "Jupiter test" (PostgreSQL)
    QString Catalogue;       // catalogue database name
    QString StderrFile;      // what the service wrote
};

// A test that needs the service skips when this machine cannot run it and
// fails when it should start but does not.
#define KV_REQUIRE_CLOUD_SERVICE()                                                                                     \
    do {                                                                                                               \
        if (!cloudtest::service().Ok) {                                                                                \
            if (cloudtest::service().Unavailable)                                                                      \
                GTEST_SKIP() << cloudtest::service().Error.toStdString();                                              \
            FAIL() << "the cloud data service does not start: " << cloudtest::service().Error.toStdString();           \
        }                                                                                                              \
    } while (false)

// The service shared by the tests of the executable (started on first use).
const Service &service();
// Another instance on the same catalogue with extra arguments ("--session-
// timeout 1", "--cert ..."); Ok false with the reason when it does not start.
// The caller stops it (QProcess in AProcess).
Service startInstance(const QStringList &AExtraArgs, std::unique_ptr<QProcess> &AProcess);
// Runs an administration command of the program (password on stdin); its
// exit code, with stderr in *AOutput.
int runAdmin(const QStringList &AArgs, const QString &AStdin = {}, QString *AOutput = nullptr);
// Writes AEntry (a table-of-contents row) to a file of its own and runs the
// administration command ACommand ("add-source", "add-grid") on it, AFiles
// after it; the exit code, with stderr in *AOutput.
int runAdminOnEntry(const QString &ACommand, const QJsonObject &AEntry, const QStringList &AFiles = {},
                    QString *AOutput = nullptr);
QString programPath();
// The service's key file (written on first use, readable by its owner only).
QString secretFile();

} // namespace cloudtest
