#pragma once
// Borehole logs in the geophysics schema (LOGHEA, LOGCURVE, LOGDATA) with
// their boreholes (BOREHOLE of the borehole schema) in one database, and two
// user tables of logs, one sample a row (LOGTAB in order, LOGBAD with a depth
// going up), in SQLite, Firebird or PostgreSQL. Borehole 101.1 has two log
// datasets, 101.2 is written with a trailing blank in the log heads, 101.3
// has no X, 101.4 lies outside the test extent and 101.9 is no borehole.
// Optionally many more datasets of 101.5, to make the reads bind more
// dataset numbers than one statement takes.
#include "kvJupiterFixture.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

namespace logsfixture {

using kvtest::jupiter::Engine;

inline constexpr double MinX = 500.2, MaxX = 2000.7, MinY = 1500.1, MaxY = 2500.9;

bool Load(QSqlDatabase ADb, Engine AEngine, int AExtraDatasets, QString *AError);
// "BOREHOLENO|DATASET|X|Y|Z|VALUE" of the rows a selection gives, sorted.
QStringList ExpectedRows(const QString &ALogType, const QString &ALogName, int AExtraDatasets);
QString RowText(const QString &ABorehole, const QString &ADataset, double AX, double AY, double AZ, double AValue);
QString Fingerprint(QSqlDatabase ADb);

} // namespace logsfixture
