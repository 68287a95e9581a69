#pragma once
// A measurement table in SQLite made by the sqlite3 program: three stations
// with positions (one of them measured again in a later run at another
// place), a first row without ID, a station without position, a station
// without values, null X and null Y values; as the tabular dataset "Meas" of
// an Access-type source. A second table holds a value that is no number.
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvSource.h"
#include "kvSourceADO.h"

#include "TestUtils.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace graphsfixture {

inline const char *const kCreate =
    "CREATE TABLE MEAS (id TEXT, x REAL, y REAL, z REAL, t REAL, d TEXT, temp REAL, cond REAL);"
    "INSERT INTO MEAS VALUES ('', 100, 200, 5, 1, '2024-01-01 00:00:00', 10, 1);"
    "INSERT INTO MEAS VALUES ('W1', 1000, 2000, 10, 1, '2024-01-01 00:00:00', 10, 100);"
    "INSERT INTO MEAS VALUES ('W1', 1000, 2000, 10, 2, '2024-01-02 12:00:00', 12, 110);"
    "INSERT INTO MEAS VALUES ('W1', 1000, 2000, 10, 3, '2024-01-03 00:00:00', 15, NULL);"
    "INSERT INTO MEAS VALUES ('W2', 1500, 2500, 20, 1, '2024-02-01 00:00:00', 5, 50);"
    "INSERT INTO MEAS VALUES ('W2', 1500, 2500, 20, NULL, NULL, 6, 60);"
    "INSERT INTO MEAS VALUES ('W1', 1000, 2000, 10, 4, '2024-01-04 06:00:00', 18, 130);"
    "INSERT INTO MEAS VALUES ('W2', 1500, 2500, 20, 2, '2024-02-02 00:00:00', 7, 70);"
    "INSERT INTO MEAS VALUES ('W3', 1800, 2100, 15.5, 1, '2024-03-01 00:00:00', 1, 2);"
    "INSERT INTO MEAS VALUES ('W3', 1800, 2100, 15.5, 2, '2024-03-05 00:00:00', 3, NULL);"
    "INSERT INTO MEAS VALUES ('W4', NULL, 2100, 3, 1, '2024-03-01 00:00:00', 1, 1);"
    "INSERT INTO MEAS VALUES ('W5', 1200, 2200, 3, 1, '2024-03-01 00:00:00', NULL, NULL);"
    "CREATE TABLE BAD (id TEXT, x REAL, y REAL, z REAL, t REAL, d TEXT, temp TEXT, cond REAL);"
    "INSERT INTO BAD VALUES ('W1', 1000, 2000, 10, 1, '2024-01-01', '7', 1);"
    "INSERT INTO BAD VALUES ('W1', 1000, 2000, 10, 2, '2024-01-02', 'seven', 1);";

// Rows of the sqlite3 program's answer ("|" between columns).
inline QStringList Sqlite(const QString &ADb, const QString &ASql)
{
    QString out;
    const int rc = kvtest::runProgram("sqlite3", {ADb, ASql}, &out);
    EXPECT_EQ(rc, 0) << out.toStdString();
    return out.split('\n', Qt::SkipEmptyParts);
}

// Makes the file and registers source "Meas" and the tabular datasets "Meas"
// and "Bad"; false when sqlite3 failed.
inline bool Make(const QString &ADb, TekKalvoraSourceManager &ASources, TekKalvoraDatasetManager &ADatasets)
{
    QString out;
    if (kvtest::runProgram("sqlite3", {ADb, kCreate}, &out) != 0) {
        ADD_FAILURE() << out.toStdString();
        return false;
    }
    auto access = std::make_unique<TekKvSourceAccess>();
    access->SetSourceName(QStringLiteral("Meas"));
    access->SetSource(ADb);
    ASources.Add(std::move(access));
    for (const char *table : {"Meas", "Bad"}) {
        auto ds = std::make_unique<TekKvDatasetTabular>();
        ds->SetDatasetName(QString::fromLatin1(table));
        ds->SetSourceName(QStringLiteral("Meas"));
        ds->From = QString::fromLatin1(table).toUpper();
        ds->FieldNameX = QStringLiteral("x");
        ds->FieldNameY = QStringLiteral("y");
        ds->FieldNameZ = QStringLiteral("z");
        ds->FieldNameID = QStringLiteral("id");
        ADatasets.Add(std::move(ds));
    }
    return true;
}

} // namespace graphsfixture
