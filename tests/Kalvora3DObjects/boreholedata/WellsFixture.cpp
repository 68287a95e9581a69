/*
 * Writes the shared kvtest::jupiter data into a database and works out in memory what a read of it
 * should give, so that a test can compare the two. Load and ExpectedLayerRows both start from that
 * data and both ask HasLayers which boreholes lack lithology, which keeps the stored and the
 * expected rows in step. Rows are compared as text from LayerRowText. Load needs a database
 * without the four tables, since its CREATE TABLE statements fail on a second run, and Fingerprint
 * can then be taken before and after a read.
 */
#include "WellsFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace wellsfixture {

namespace {
QString Num(double v)
{
    return QString::number(v, 'f', 2);
}
// Points into the shared data, or is null for an unknown id. Load dereferences the result at once,
// so each sample, screen and level in the data must name an existing borehole.
const kvtest::jupiter::Borehole *Find(int AId)
{
    for (const auto &b : kvtest::jupiter::data().Boreholes)
        if (b.Id == AId)
            return &b;
    return nullptr;
}
} // namespace

bool HasLayers(int ABoreholeId)
{
    // Id 26 leaves remainder 0 and has no layers; id 27 leaves 1 and has them.
    return ABoreholeId % 13 != 0;
}

bool Load(QSqlDatabase ADb, Engine AEngine, QString *AError)
{
    const QString D = AEngine == Engine::SQLite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    const QString T = AEngine == Engine::SQLite ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP");
    const QStringList create = {
        QStringLiteral("CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) NOT NULL PRIMARY KEY, XUTM %1, YUTM %1, "
                       "ELEVATION %1, PURPOSE VARCHAR(2), DRILENDATE %2)")
            .arg(D, T),
        QStringLiteral("CREATE TABLE LITHSAMP (BOREHOLENO VARCHAR(20) NOT NULL, SAMPLENO INTEGER NOT NULL, TOP %1, "
                       "BOTTOM %1, ROCKSYMBOL VARCHAR(10))")
            .arg(D),
        QStringLiteral("CREATE TABLE SCREEN (BOREHOLENO VARCHAR(20) NOT NULL, SCREENNO INTEGER NOT NULL, INTAKENO "
                       "INTEGER, TOP %1, BOTTOM %1)")
            .arg(D),
        QStringLiteral("CREATE TABLE WATLEVEL (BOREHOLENO VARCHAR(20) NOT NULL, INTAKENO INTEGER, TIMEOFMEAS %2, "
                       "WATLEVMSL %1, SITUATION INTEGER)")
            .arg(D, T),
    };
    // Reports the failing statement or table with the driver's text, when the caller passed
    // AError, and takes back the open transaction.
    auto fail = [&](const QSqlQuery &q, const QString &what) {
        if (AError)
            *AError = what + QStringLiteral(": ") + q.lastError().text();
        ADb.rollback();
        return false;
    };
    QSqlQuery q(ADb);
    for (const QString &s : create)
        if (!q.exec(s))
            return fail(q, s);
    // Opened after the tables exist, so a failed insert takes back the rows and not the tables.
    if (!ADb.transaction()) {
        if (AError)
            *AError = ADb.lastError().text();
        return false;
    }
    // SQLite has no date type of its own; text in this form sorts in time order.
    auto date = [&](const QDateTime &v) {
        return AEngine == Engine::SQLite ? QVariant(v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant(v);
    };
    const QVariant nullD{QMetaType(QMetaType::Double)};
    const auto &d = kvtest::jupiter::data();
    // Values are bound by position, so their order must follow the columns of CREATE TABLE. After
    // exec the next addBindValue starts again at the first placeholder.
    q.prepare(QStringLiteral("INSERT INTO BOREHOLE VALUES (?, ?, ?, ?, ?, ?)"));
    for (const auto &b : d.Boreholes) {
        q.addBindValue(b.No);
        q.addBindValue(b.HasXY ? QVariant(b.X) : nullD);
        q.addBindValue(b.HasXY ? QVariant(b.Y) : nullD);
        q.addBindValue(b.Elevation);
        // Fills PURPOSE, which the column-map test reads as its rock symbol.
        q.addBindValue(b.ElevaMetho);
        q.addBindValue(date(b.DrillEnd));
        if (!q.exec())
            return fail(q, QStringLiteral("BOREHOLE"));
    }
    q.prepare(QStringLiteral("INSERT INTO LITHSAMP VALUES (?, ?, ?, ?, ?)"));
    for (const auto &l : d.LithSamps) {
        if (!HasLayers(l.BoreholeId))
            continue;
        q.addBindValue(Find(l.BoreholeId)->No);
        q.addBindValue(l.SampleNo);
        q.addBindValue(l.Top);
        q.addBindValue(l.Bottom);
        q.addBindValue(l.RockSymbol);
        if (!q.exec())
            return fail(q, QStringLiteral("LITHSAMP"));
    }
    q.prepare(QStringLiteral("INSERT INTO SCREEN VALUES (?, ?, ?, ?, ?)"));
    for (const auto &s : d.Screens) {
        q.addBindValue(Find(s.BoreholeId)->No);
        q.addBindValue(s.ScreenNo);
        q.addBindValue(s.ScreenNo);
        q.addBindValue(s.HasTop ? QVariant(s.Top) : nullD);
        q.addBindValue(s.Bottom);
        if (!q.exec())
            return fail(q, QStringLiteral("SCREEN"));
    }
    q.prepare(QStringLiteral("INSERT INTO WATLEVEL VALUES (?, ?, ?, ?, ?)"));
    for (const auto &w : d.WatLevels) {
        q.addBindValue(Find(w.BoreholeId)->No);
        q.addBindValue(1);
        q.addBindValue(date(w.TimeOfMeas));
        q.addBindValue(w.WatLevMsl);
        // Level number 1 gets SITUATION 0, any other gets 1.
        q.addBindValue(w.WatLevelNo == 1 ? 0 : 1);
        if (!q.exec())
            return fail(q, QStringLiteral("WATLEVEL"));
    }
    if (!ADb.commit()) {
        if (AError)
            *AError = ADb.lastError().text();
        return false;
    }
    return true;
}

QString LayerRowText(const QString &ANo, double AX, double AY, double AElev, int ASample, double ATop, double ABottom,
                     const QString &ARock)
{
    return QStringList{ANo, Num(AX), Num(AY), Num(AElev), QString::number(ASample), Num(ATop), Num(ABottom), ARock}
        .join(QLatin1Char('|'));
}

std::set<QString> ExpectedLayerRows(double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    std::set<QString> rows;
    const auto &d = kvtest::jupiter::data();
    for (const auto &b : d.Boreholes) {
        // The extent is widened to whole numbers with both ends included: 503000.4 to 514000.6
        // takes wells from 503000 to 514001.
        if (!b.HasXY || b.X < std::floor(AMinX) || b.X > std::ceil(AMaxX) || b.Y < std::floor(AMinY)
            || b.Y > std::ceil(AMaxY))
            continue;
        // The left join of the layer read gives such a well one row with these substitutes, so one
        // is expected here too.
        if (!HasLayers(b.Id)) {
            rows.insert(LayerRowText(b.No, b.X, b.Y, b.Elevation, 1, 0, 0, QStringLiteral("XXX")));
            continue;
        }
        for (const auto &l : d.LithSamps)
            if (l.BoreholeId == b.Id)
                rows.insert(LayerRowText(b.No, b.X, b.Y, b.Elevation, l.SampleNo, l.Top, l.Bottom, l.RockSymbol));
    }
    return rows;
}

QString Fingerprint(QSqlDatabase ADb)
{
    QStringList parts;
    for (const char *t : {"BOREHOLE", "LITHSAMP", "SCREEN", "WATLEVEL"}) {
        QSqlQuery q(ADb);
        // A dropped table shows as "LITHSAMP:missing" rather than as a count.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))) || !q.next())
            parts << QStringLiteral("%1:missing").arg(QLatin1String(t));
        else
            parts << QStringLiteral("%1:%2").arg(QLatin1String(t)).arg(q.value(0).toLongLong());
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace wellsfixture
