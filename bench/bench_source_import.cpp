// Importing a CSV file of 1,000,000 rows into SQLite and into Firebird
// through the database utilities, reading an extent of 100,000 rows back
// through the SQL dialect of each, against the sqlite3 program's .import of
// the same file in the same run.
//
//   bench_source_import [rows]
// Firebird runs embedded in a temporary folder (isql-fb makes the database).
#include "kvDatabaseUtils.h"
#include "kvSQLDialects.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "kvSqlConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Writes one semicolon-separated file of generated points, loads it three ways and prints a line
// of rows and speed for each step. The sqlite3 program sets the reference; then SQLite and
// Firebird each go through the same import function, get an index on X and are read back by
// readExtent with their own dialect object. The CSV file and the column type codes are shared, so
// they are made first. All databases live in the temporary folder.
void report(const char *what, qint64 rows, qint64 ms)
{
    // 1,000,000 rows in 2500 ms print as 400000 rows/s; a time of 0 ms prints 0 instead of
    // dividing by zero.
    std::printf("%-42s %9lld rows %8lld ms %12.0f rows/s\n", what, rows, ms, ms > 0 ? rows * 1000.0 / ms : 0.0);
}

// Returns the number of rows and sets ms to the time for opening the query and walking through all
// its rows. The dialect completes the statement, so the list has to end in WHERE when it is passed
// on.
qint64 readExtent(TSqlConnection &c, const TekKvSource *dialect, qint64 &ms)
{
    QStringList sql{"SELECT ID, X, Y, Z", "FROM POINTS", "WHERE"};
    // X runs over 0 .. 1,000,000: a tenth of the rows lies in the window.
    SQLAddExtentCondition(dialect, sql, 0, 99999.5, 6000000, 6200000, "X", "Y", "  ");
    QElapsedTimer t;
    t.start();
    auto q = c.OpenQuery(sql.join('\n'));
    double sum = 0;
    for (q->First(); !q->Eof(); q->Next())
        sum += q->AsFloat(3);
    ms = t.elapsed();
    // Printing the sum puts the fetched values to use; stderr keeps it out of the result table on
    // stdout.
    std::fprintf(stderr, "(checksum %.1f)\n", sum);
    return q->RecordCount();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Log lines are dropped, so writing them takes no part in the times.
    SourceContext().WriteLogLine = [](const QString &) {};
    const qint64 n = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir dir;
    const QString csv = dir.filePath("points.csv");
    {
        // The inner block closes the file, and so flushes it, before another program or connection
        // reads it.
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        f.write("ID;X;Y;Z;NAME\n");
        quint64 s = 12345;
        for (qint64 i = 1; i <= n; ++i) {
            // Unsigned overflow wraps, so the fixed start value yields the same rows in every run.
            // For x, a remainder of 12345678 becomes 123456.78. The values of y stay below
            // 6100000, inside the window of readExtent, so X alone decides which rows match.
            s = s * 6364136223846793005ULL + 1442695040888963407ULL;
            const double x = double((s >> 20) % 100000000) / 100.0; // 0 .. 1e6
            const double y = 6000000 + double((s >> 8) % 100000);
            f.write(QByteArray::number(i) + ';' + QByteArray::number(x, 'f', 2) + ';' + QByteArray::number(y, 'f', 0)
                    + ';' + QByteArray::number(double(i % 1000) / 10.0, 'f', 1) + ";p" + QByteArray::number(i) + '\n');
        }
    }
    const QStringList types{" INTEGER", " DOUBLE", " DOUBLE", " DOUBLE", " VARCHAR(60)"};
    const auto codes = BuildColTypeCodes(types);

    // sqlite3 .import of the same file.
    {
        const QString db = dir.filePath("cli.sqlite");
        QProcess p;
        QElapsedTimer t;
        // This time includes starting the program and creating the table, while the two imports
        // below are timed on an open connection with the table in place.
        t.start();
        p.start("sqlite3", {db});
        p.write("CREATE TABLE POINTS (ID INTEGER, X DOUBLE, Y DOUBLE, Z DOUBLE, NAME VARCHAR(60));\n"
                ".mode csv\n.separator ;\n.import --skip 1 "
                + csv.toUtf8() + " POINTS\n");
        // End of input is what makes the shell quit; without it the unlimited wait below would not
        // return.
        p.closeWriteChannel();
        p.waitForFinished(-1);
        if (p.exitCode() == 0)
            report("sqlite3 .import", n, t.elapsed());
        else
            std::printf("sqlite3 .import failed: %s\n", p.readAllStandardError().constData());
    }

    // SQLite through the utilities.
    {
        TKalvoraDatabaseUtils::CreateAccessDatabase(dir.path(), "bench.sqlite");
        TKalvoraDatabaseUtils::CreateTableInAccessDatabase(dir.path(), "bench.sqlite", "POINTS",
                                                           {"ID", "X", "Y", "Z", "NAME"}, types, true, false);
        TSqlConnection c;
        c.SetDatabaseName(dir.filePath("bench.sqlite"));
        c.Open();
        QElapsedTimer t;
        t.start();
        const qint64 rows = TKalvoraDatabaseUtils::ImportCSVFileToConnection(c, csv, "POINTS", codes, '.');
        report("SQLite import (database utilities)", rows, t.elapsed());
        // Made after the import is timed and before the read starts, so building the index counts
        // in neither.
        c.ExecSQL("CREATE INDEX IDX_X ON POINTS (X)");
        TekKvSourceAccess dialect;
        qint64 ms = 0;
        const qint64 got = readExtent(c, &dialect, ms);
        report("SQLite extent read", got, ms);
    }

    // Firebird, embedded.
    {
        const QString lock = dir.filePath("fblock");
        QDir().mkpath(lock);
        // Set before isql-fb starts, since a child process inherits the environment, and before
        // this process opens the database itself.
        qputenv("FIREBIRD_LOCK", lock.toUtf8());
        const QString fdb = dir.filePath("bench.fdb");
        QProcess isql;
        isql.start("isql-fb", {"-q"});
        // The primary key makes Firebird check and index ID during the import, which the table
        // made for the sqlite3 program doesn't ask for. The IDs run from 1 to n without repeats,
        // so no row breaks it.
        isql.write(("CREATE DATABASE '" + fdb
                    + "' USER 'SYSDBA' PASSWORD 'bench';\n"
                      "CREATE TABLE POINTS (ID INTEGER NOT NULL PRIMARY KEY, X DOUBLE PRECISION, Y DOUBLE PRECISION, "
                      "Z DOUBLE PRECISION, NAME VARCHAR(60));\nCOMMIT;\n")
                       .toUtf8());
        isql.closeWriteChannel();
        isql.waitForFinished(-1);
        TSqlConnection c;
        c.SetDriverName("QIBASE");
        c.SetDatabaseName(fdb);
        c.SetUserName("SYSDBA");
        // An exception in any step here ends as a message; the SQLite results are already printed
        // and the exit code stays 0.
        try {
            c.Open();
            QElapsedTimer t;
            t.start();
            const qint64 rows = TKalvoraDatabaseUtils::ImportCSVFileToConnection(c, csv, "POINTS", codes, '.');
            report("Firebird import (database utilities)", rows, t.elapsed());
            c.ExecSQL("CREATE INDEX IDX_X ON POINTS (X)");
            TekKvSourceFirebird dialect;
            qint64 ms = 0;
            const qint64 got = readExtent(c, &dialect, ms);
            report("Firebird extent read", got, ms);
        } catch (const std::exception &e) {
            std::printf("Firebird skipped: %s\n", e.what());
        }
    }
    return 0;
}
