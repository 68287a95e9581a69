/*
 * Builds one small set of boreholes, log heads, curves and samples in memory, writes it to a
 * database and works out from the same data which rows a log selection must give. The functions of
 * the unnamed namespace feed both the writing and the expected rows, so an edit there moves both
 * sides together, while counts and limits written out in the tests do not follow. Loading needs an
 * open connection to a database that has none of the six tables yet.
 */
#include "LogsFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace logsfixture {

namespace {
struct Borehole
{
    QString No;
    // When false, Load binds a null XUTM and ExpectedRows drops the borehole, so X is then a
    // filler.
    bool HasX;
    double X, Y, Elevation;
};
// The list is static because ExpectedRows keeps a pointer to an element while it walks the curves.
const std::vector<Borehole> &Boreholes()
{
    static const std::vector<Borehole> b = {
        {"101.1", true, 1000, 2000, 50}, {"101.2", true, 1100, 2100, 40}, {"101.3", false, 0, 2300, 45},
        {"101.4", true, 9000, 2000, 45}, {"101.5", true, 1200, 2200, 30},
    };
    return b;
}
struct Head
{
    int Dataset;
    QString Borehole;
};
std::vector<Head> Heads(int AExtra)
{
    std::vector<Head> h = {{1, "101.1"}, {2, "101.1"}, {3, "101.2 "}, {4, "101.3"},
                           {5, "101.4"}, {6, "101.9"}, {7, "101.5"}};
    for (int i = 0; i < AExtra; ++i)
        h.push_back({1000 + i, "101.5"});
    return h;
}
struct Curve
{
    int No;
    QString Type, Name; // a null type is a null LOGTYPE
};
std::vector<Curve> Curves(int ADataset)
{
    if (ADataset == 7)
        return {{1, "GR", "gamma"}, {4, QString(), "x"}};
    if (ADataset >= 1000)
        return {{1, "GR", "gamma"}};
    return {{1, "GR", "gamma"}, {2, "RES", "short"}, {3, "RES", "long"}};
}
// Must not return an empty list, since ExpectedRows takes depths.front() for the ground row.
std::vector<int> Depths(int ADataset)
{
    return ADataset >= 1000 ? std::vector<int>{1} : std::vector<int>{1, 2, 3};
}
// The value tells where it came from: dataset 3, curve 2, depth 3 gives 323. This holds while
// curve numbers and depths stay below 10.
double Value(int ADataset, int ACurve, int ADepth)
{
    return ADataset * 100 + ACurve * 10 + ADepth;
}
} // namespace

bool Load(QSqlDatabase ADb, Engine AEngine, int AExtraDatasets, QString *AError)
{
    const bool fb = AEngine == Engine::Firebird;
    const QString D = AEngine == Engine::SQLite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    // VALUE is a reserved word in Firebird. The quoted name is case-sensitive there, so it has to
    // stay in upper case.
    const QString value = fb ? QStringLiteral("\"VALUE\"") : QStringLiteral("VALUE");
    const QStringList create = {
        QStringLiteral("CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) NOT NULL PRIMARY KEY, XUTM %1, YUTM %1, "
                       "ELEVATION %1)")
            .arg(D),
        QStringLiteral("CREATE TABLE LOGHEA (DATASET INTEGER NOT NULL PRIMARY KEY, BOREHOLENO VARCHAR(20))"),
        QStringLiteral("CREATE TABLE LOGCURVE (DATASET INTEGER NOT NULL, CURVENO INTEGER NOT NULL, LOGTYPE "
                       "VARCHAR(20), LOGNAME VARCHAR(20))"),
        QStringLiteral("CREATE TABLE LOGDATA (DATASET INTEGER NOT NULL, CURVENO INTEGER NOT NULL, DEPTH %1, %2 %1)")
            .arg(D, value),
        QStringLiteral("CREATE TABLE LOGTAB (ID VARCHAR(10), X %1, Y %1, Z %1, GR %1)").arg(D),
        QStringLiteral("CREATE TABLE LOGBAD (ID VARCHAR(10), X %1, Y %1, Z %1, GR %1)").arg(D),
    };
    // Gives the result of a failed step: the message names the step, and rows inserted so far are
    // rolled back.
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
    // The tables are created before the transaction starts, because Firebird cannot insert into a
    // table whose creation is not yet committed.
    if (!ADb.transaction()) {
        if (AError)
            *AError = ADb.lastError().text();
        return false;
    }
    // Nulls that still carry a type, so the driver knows which kind of column it binds.
    const QVariant nullD{QMetaType(QMetaType::Double)};
    const QVariant nullS{QMetaType(QMetaType::QString)};
    // One query serves all inserts; prepare drops the values bound before, so binding starts again
    // at the first placeholder.
    auto run = [&](const QString &sql, const QVariantList &values) {
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec();
    };
    for (const Borehole &b : Boreholes())
        if (!run("INSERT INTO BOREHOLE VALUES (?, ?, ?, ?)", {b.No, b.HasX ? QVariant(b.X) : nullD, b.Y, b.Elevation}))
            return fail(q, "BOREHOLE");
    // No table declares a foreign key, which is what lets LOGHEA hold 101.9 without a borehole.
    for (const Head &h : Heads(AExtraDatasets)) {
        if (!run("INSERT INTO LOGHEA VALUES (?, ?)", {h.Dataset, h.Borehole}))
            return fail(q, "LOGHEA");
        for (const Curve &c : Curves(h.Dataset)) {
            if (!run("INSERT INTO LOGCURVE VALUES (?, ?, ?, ?)",
                     {h.Dataset, c.No, c.Type.isNull() ? nullS : QVariant(c.Type), c.Name}))
                return fail(q, "LOGCURVE");
            for (int d : Depths(h.Dataset))
                if (!run("INSERT INTO LOGDATA VALUES (?, ?, ?, ?)",
                         {h.Dataset, c.No, double(d), Value(h.Dataset, c.No, d)}))
                    return fail(q, "LOGDATA");
        }
    }
    // T2 repeats depth 7 to test equal neighbours, T3 lies outside the extent at X 9000, and T4
    // goes from 3 back to 2.
    const struct
    {
        const char *Table, *Id;
        double X, Y;
        std::vector<double> Z;
    } tab[] = {
        {"LOGTAB", "T1", 1000, 2000, {1, 2, 3}}, {"LOGTAB", "T2", 1100, 2100, {5, 7, 7}},
        {"LOGTAB", "T3", 9000, 2000, {1, 2}},    {"LOGBAD", "T1", 1000, 2000, {1, 2}},
        {"LOGBAD", "T4", 1100, 2100, {3, 2}},
    };
    // GR is 10 * z + X / 1000, so T1 starts at 10 + 1 = 11 and T2 ends at 70 + 1.1 = 71.1. A table
    // name cannot be bound, so it goes into the text.
    for (const auto &t : tab)
        for (double z : t.Z)
            if (!run(QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?)").arg(QLatin1String(t.Table)),
                     {QString::fromLatin1(t.Id), t.X, t.Y, z, 10 * z + t.X / 1000}))
                return fail(q, "LOGTAB");
    if (!ADb.commit()) {
        if (AError)
            *AError = ADb.lastError().text();
        return false;
    }
    return true;
}

// Two fixed decimals let numbers from different engines compare as text. The borehole number is
// not trimmed, so the blank in "101.2 " has to survive a read.
QString RowText(const QString &ABorehole, const QString &ADataset, double AX, double AY, double AZ, double AValue)
{
    return QStringList{ABorehole,
                       ADataset,
                       QString::number(AX, 'f', 2),
                       QString::number(AY, 'f', 2),
                       QString::number(AZ, 'f', 2),
                       QString::number(AValue, 'f', 2)}
        .join(QLatin1Char('|'));
}

// For GR and gamma without extras, 101.1 gives 1 + 3 + 3 rows, 101.2 and 101.5 give 1 + 3 each, 15
// in all.
QStringList ExpectedRows(const QString &ALogType, const QString &ALogName, int AExtraDatasets)
{
    // The heads are in the read's order (borehole, dataset); a log starts
    // with a row at ground elevation where the borehole number changes (the
    // datasets of one borehole continue its log), and where the curve does
    // when no log name was chosen.
    QStringList rows;
    QString lastBorehole;
    int lastCurve = -1;
    for (const Head &h : Heads(AExtraDatasets)) {
        const Borehole *b = nullptr;
        for (const Borehole &x : Boreholes())
            if (x.No == h.Borehole.trimmed())
                b = &x;
        // The limits are the test extent rounded outward to whole numbers, as the borehole
        // statement does: 500.2 becomes 500 and 2000.7 becomes 2001.
        if (!b || !b->HasX || b->X < 500 || b->X > 2001 || b->Y < 1500 || b->Y > 2501)
            continue;
        for (const Curve &c : Curves(h.Dataset)) {
            if (c.Type.isNull() || c.Type.compare(ALogType, Qt::CaseInsensitive) != 0)
                continue;
            if (!ALogName.isEmpty() && c.Name.compare(ALogName, Qt::CaseInsensitive) != 0)
                continue;
            const std::vector<int> depths = Depths(h.Dataset);
            // The ground row repeats the value of the first depth. For RES without a name the
            // curve alternates between 2 and 3, so each of the three datasets gives 2 * (1 + 3)
            // rows, 24 together.
            if (h.Borehole != lastBorehole || (ALogName.isEmpty() && c.No != lastCurve))
                rows << RowText(h.Borehole, QString::number(h.Dataset), b->X, b->Y, b->Elevation,
                                Value(h.Dataset, c.No, depths.front()));
            lastBorehole = h.Borehole;
            lastCurve = c.No;
            for (int d : depths)
                rows << RowText(h.Borehole, QString::number(h.Dataset), b->X, b->Y, b->Elevation - d,
                                Value(h.Dataset, c.No, d));
        }
    }
    // Sorted as text, like the rows the tests read, so comparing the two ignores the order of
    // reading but still counts duplicates.
    rows.sort();
    return rows;
}

// Row counts as one text, without extras "BOREHOLE:5 LOGHEA:7 LOGCURVE:20 LOGDATA:60 LOGTAB:8". A
// dropped table shows as missing and deleted rows as a lower count; contents are not compared.
QString Fingerprint(QSqlDatabase ADb)
{
    QStringList parts;
    for (const char *t : {"BOREHOLE", "LOGHEA", "LOGCURVE", "LOGDATA", "LOGTAB"}) {
        QSqlQuery q(ADb);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))) || !q.next())
            parts << QStringLiteral("%1:missing").arg(QLatin1String(t));
        else
            parts << QStringLiteral("%1:%2").arg(QLatin1String(t)).arg(q.value(0).toLongLong());
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace logsfixture
