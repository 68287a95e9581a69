#pragma once
// 2D model cells in the geophysics schema (TDVCELL) and the same kind of
// cells in a user table (TDVTAB, depths negative), in SQLite, Firebird or
// PostgreSQL. Model 1 has cells on both sides of the test extent's east
// edge, model 2 lies outside, model 3 has one cell inside. In TDVTAB model
// "A" has a top row of cells at depth 5 and 5.005 and model "B" two cells at
// one position.
#include "kvJupiterFixture.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tdvfixture {

using kvtest::jupiter::Engine;

inline constexpr double MinX = 900.2, MaxX = 1150.7, MinY = 1900.3, MaxY = 2100.4;

struct Cell
{
    int Model, CellNo;
    double Distance, Depth, X;
};

inline std::vector<Cell> Cells()
{
    std::vector<Cell> c;
    int n = 0;
    for (double depth : {5.0, 15.0})
        for (double d : {0.0, 100.0, 200.0, 300.0}) {
            c.push_back({1, ++n, d, depth, 1000 + d});
            c.push_back({2, ++n, d, depth, 5000 + d});
        }
    c.push_back({3, ++n, 0, 5, 1140});
    c.push_back({3, ++n, 100, 5, 7000});
    return c;
}

struct TabCell
{
    QString Model;
    double Distance, X, Depth;
};

inline std::vector<TabCell> TabCells()
{
    return {{"A", 0, 1000, -5},  {"A", 100, 1100, -5.005}, {"A", 200, 1200, -5},
            {"A", 0, 1000, -15}, {"A", 100, 1100, -15},    {"A", 200, 1200, -15},
            {"B", 0, 1050, -10}, {"B", 1, 1050, -10},      {"C", 0, 9000, -10}};
}

inline bool Load(QSqlDatabase ADb, Engine AEngine, QString *AError)
{
    const QString D = AEngine == Engine::SQLite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    const QStringList create = {
        QStringLiteral("CREATE TABLE TDVCELL (MODEL INTEGER NOT NULL, CELL INTEGER NOT NULL, DISTANCE %1, DEPTH %1, "
                       "ELEVATION %1, RHO %1, CELLWIDTH %1, CELLHEIGHT %1, XUTM %1, YUTM %1)")
            .arg(D),
        QStringLiteral("CREATE TABLE TDVTAB (MID VARCHAR(10), DIST %1, X %1, Y %1, Z %1, RHO %1, DEPTH %1)").arg(D),
    };
    QSqlQuery q(ADb);
    auto fail = [&](const QString &what) {
        if (AError)
            *AError = what + QStringLiteral(": ") + q.lastError().text();
        return false;
    };
    for (const QString &s : create)
        if (!q.exec(s))
            return fail(s);
    ADb.transaction();
    q.prepare(QStringLiteral("INSERT INTO TDVCELL VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const Cell &c : Cells()) {
        for (const QVariant &v : QVariantList{c.Model, c.CellNo, c.Distance, c.Depth, 30.0 - c.Depth,
                                              10 * c.Model + c.Depth, 100.0, 10.0, c.X, 2000.0})
            q.addBindValue(v);
        if (!q.exec())
            return fail(QStringLiteral("TDVCELL"));
    }
    q.prepare(QStringLiteral("INSERT INTO TDVTAB VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (const TabCell &c : TabCells()) {
        for (const QVariant &v : QVariantList{c.Model, c.Distance, c.X, 2000.0, 30.0, 7.5, c.Depth})
            q.addBindValue(v);
        if (!q.exec())
            return fail(QStringLiteral("TDVTAB"));
    }
    ADb.commit();
    return true;
}

inline QString Fingerprint(QSqlDatabase ADb)
{
    QStringList parts;
    for (const char *t : {"TDVCELL", "TDVTAB"}) {
        QSqlQuery q(ADb);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))) || !q.next())
            parts << QStringLiteral("%1:missing").arg(QLatin1String(t));
        else
            parts << QStringLiteral("%1:%2").arg(QLatin1String(t)).arg(q.value(0).toLongLong());
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace tdvfixture
