#pragma once
// The borehole fixture's rows in the layout the wells statements read
// (BOREHOLE keyed by BOREHOLENO with XUTM/YUTM, LITHSAMP, SCREEN and WATLEVEL
// joined on BOREHOLENO, intakes numbered per screen), in SQLite, Firebird or
// PostgreSQL. Boreholes whose id is a multiple of 13 get no lithology rows,
// so that the "no layers" row shows; those with a multiple of 17 have no X/Y.
#include "kvJupiterFixture.h"

#include <QSqlDatabase>
#include <QString>

#include <set>

namespace wellsfixture {

using kvtest::jupiter::Engine;

bool HasLayers(int ABoreholeId);
// Creates the four tables and loads the rows (values bound), one transaction.
bool Load(QSqlDatabase ADb, Engine AEngine, QString *AError);
// "BOREHOLENO|X|Y|ELEVATION|SAMPLENO|TOP|BOTTOM|ROCKSYMBOL" of every layer
// row a band of the extent gives (numbers with two decimals).
std::set<QString> ExpectedLayerRows(double AMinX, double AMaxX, double AMinY, double AMaxY);
QString LayerRowText(const QString &ANo, double AX, double AY, double AElev, int ASample, double ATop, double ABottom,
                     const QString &ARock);
// Table row counts, to show that nothing was changed.
QString Fingerprint(QSqlDatabase ADb);

} // namespace wellsfixture
