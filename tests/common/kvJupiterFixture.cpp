/*
 * Makes borehole rows in memory from a seeded generator, writes them to a database and derives
 * from the same rows the levels a query over them should give. The rows are built once behind
 * data(), and both load and expectedQualityLevels read that one result, so what is stored and what
 * is expected cannot drift apart. The INSERT statements in load name no columns, so the column
 * order in createStatements and the value order in load have to change together.
 */
#include "kvJupiterFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace kvtest::jupiter {

namespace {

struct Lcg
{
    quint64 s = 20240611;
    quint32 next()
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // Hands out the upper 31 bits, 0 to 2147483647, because the low bits of such a generator
        // repeat after short periods.
        return quint32(s >> 33);
    }
    // Both ends are included: range(0, 9) can give 9. hi must not be below lo; hi = lo - 1 would
    // divide by zero.
    int range(int lo, int hi) { return lo + int(next() % quint32(hi - lo + 1)); }
    // The divisor is 2^31, one more than the largest draw, so the fraction stays below 1.
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() / 2147483648.0); }
};

// All draws share one generator, so adding, removing or moving a draw changes the values that
// follow it.
Data make()
{
    Data d;
    Lcg r;
    const QStringList rocks = {"ML", "DS", "X", "B", "U", "S", "DG", "MS", "G", "L"};
    const QStringList elev = {"P", "N", "K", "M"};
    const QStringList locat = {"DG", "GR", "I", "M", "K"};
    const QStringList methods = {"G", "T", "I", "L", "R", "S"};
    int fileId = 1;
    for (int i = 1; i <= 300; ++i) {
        Borehole b;
        b.Id = i;
        b.No = QStringLiteral("%1. %2").arg(100 + i / 10).arg(i);
        // Gaps follow the index, not a draw: boreholes 17, 34 and so on have no coordinates. X and
        // Y are drawn all the same, so the flag does not shift later values.
        b.HasXY = i % 17 != 0;
        // Two decimals: the same double in every engine.
        b.X = qRound64(r.uniform(500000, 520000) * 100) / 100.0;
        b.Y = qRound64(r.uniform(6100000, 6120000) * 100) / 100.0;
        b.Elevation = r.range(0, 9000) / 100.0;
        b.HasDrillDepth = i % 11 != 0;
        b.DrillDepth = r.range(500, 20000) / 100.0;
        b.DrillEnd = QDateTime(QDate(1990, 1, 1).addDays(r.range(0, 9000)), QTime(0, 0));
        b.ElevaMetho = elev[r.range(0, int(elev.size()) - 1)];
        b.LocatMetho = locat[r.range(0, int(locat.size()) - 1)];
        d.Boreholes.push_back(b);
        // The screen is placed from the drawn depth even where that depth is flagged as missing; a
        // depth of 30 gives a screen from 20 to 25.
        d.Screens.push_back({i, 1, i % 7 != 0, b.DrillDepth - 10, b.DrillDepth - 5});
        for (int k = 1; k <= 2; ++k)
            d.LithSamps.push_back({i, k, (k - 1) * 5.0, k * 5.0, rocks[r.range(0, int(rocks.size()) - 1)]});
        for (int k = 1; k <= 2; ++k) {
            const QDateTime t(QDate(2000, 1, 1).addDays(r.range(0, 3650)), QTime(r.range(0, 23), r.range(0, 59)));
            // Only the second measurement carries a round number, so each borehole has exactly one
            // that does.
            d.WatLevels.push_back({i, k, t, r.range(-500, 5000) / 100.0, k == 2, i});
        }
        d.DrilMeths.push_back({i, methods[r.range(0, int(methods.size()) - 1)]});
        if (i % 3 == 0) {
            // Borehole 3 gets file 1 with L and Original, 6 gets file 2 with K, and 15 gets file 5
            // with L and SCANNED.
            d.BoreDocs.push_back({i, fileId, i % 2 ? QStringLiteral("L") : QStringLiteral("K")});
            d.StoreDocs.push_back({fileId, i % 5 == 0 ? QStringLiteral("SCANNED") : QStringLiteral("Original")});
            ++fileId;
        }
    }
    return d;
}

QString dt(Engine e)
{
    return e == Engine::SQLite ? QStringLiteral("DATETIME") : QStringLiteral("TIMESTAMP");
}

// SQLite has no date type of its own, so it gets text in a fixed format that sorts in time order.
QVariant dateValue(Engine e, const QDateTime &v)
{
    return e == Engine::SQLite ? QVariant(v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant(v);
}

} // namespace

// Built on the first call; the reference stays valid until the program ends.
const Data &data()
{
    static const Data d = make();
    return d;
}

QStringList createStatements(Engine e)
{
    const QString D = QStringLiteral("DOUBLE PRECISION");
    return {
        QStringLiteral("CREATE TABLE BOREHOLE (BOREHOLEID INTEGER NOT NULL PRIMARY KEY, BOREHOLENO VARCHAR(20), "
                       "XUTM32EUREF89 %1, YUTM32EUREF89 %1, ELEVATION %1, DRILLDEPTH %1, DRILENDDATE %2, "
                       "ELEVAMETHO VARCHAR(2), LOCATMETHO VARCHAR(2))")
            .arg(D, dt(e)),
        QStringLiteral(
            "CREATE TABLE SCREEN (BOREHOLEID INTEGER NOT NULL, SCREENNO INTEGER NOT NULL, TOP %1, BOTTOM %1)")
            .arg(D),
        QStringLiteral(
            "CREATE TABLE LITHSAMP (BOREHOLEID INTEGER NOT NULL, SAMPLENO INTEGER NOT NULL, TOP %1, BOTTOM %1, "
            "ROCKSYMBOL VARCHAR(10))")
            .arg(D),
        QStringLiteral(
            "CREATE TABLE WATLEVEL (BOREHOLEID INTEGER NOT NULL, WATLEVELNO INTEGER NOT NULL, TIMEOFMEAS %2, "
            "WATLEVMSL %1, WATLEVELROUNDNO INTEGER)")
            .arg(D, dt(e)),
        QStringLiteral("CREATE TABLE DRILMETH (BOREHOLEID INTEGER NOT NULL, METHOD VARCHAR(2))"),
        QStringLiteral(
            "CREATE TABLE BOREDOC (BOREHOLEID INTEGER NOT NULL, FILEID INTEGER NOT NULL, DOCTYPE VARCHAR(2))"),
        QStringLiteral("CREATE TABLE STOREDOC (FILEID INTEGER NOT NULL, COMMENTS VARCHAR(100))"),
    };
}

bool load(QSqlDatabase db, Engine e, QString *error)
{
    auto fail = [&](const QSqlError &err, const QString &what) {
        if (error)
            *error = what + QStringLiteral(": ") + err.text();
        db.rollback();
        return false;
    };
    // The tables are made before the transaction starts, as Firebird cannot use a table whose
    // creation is not yet committed. A later failure rolls back the rows but leaves the tables.
    for (const QString &s : createStatements(e)) {
        QSqlQuery q(db);
        if (!q.exec(s))
            return fail(q.lastError(), s);
    }
    if (!db.transaction())
        return fail(db.lastError(), QStringLiteral("transaction"));
    const Data &d = data();
    // Prepares once and runs per row. Values are bound by position, so a row needs as many values
    // as the statement has question marks.
    auto insert = [&](const QString &sql, const std::vector<QVariantList> &rows) {
        QSqlQuery q(db);
        if (!q.prepare(sql))
            return fail(q.lastError(), sql);
        for (const QVariantList &row : rows) {
            for (int i = 0; i < row.size(); ++i)
                q.bindValue(i, row[i]);
            if (!q.exec())
                return fail(q.lastError(), sql);
        }
        return true;
    };
    // A null that still carries the type double, for the optional numeric columns.
    const QVariant nullD = QVariant(QMetaType::fromType<double>());
    std::vector<QVariantList> rows;
    for (const Borehole &b : d.Boreholes)
        rows.push_back({b.Id, b.No, b.HasXY ? QVariant(b.X) : nullD, b.HasXY ? QVariant(b.Y) : nullD, b.Elevation,
                        b.HasDrillDepth ? QVariant(b.DrillDepth) : nullD, dateValue(e, b.DrillEnd), b.ElevaMetho,
                        b.LocatMetho});
    // A plain return is enough here: fail has already set the message and rolled back.
    if (!insert(QStringLiteral("INSERT INTO BOREHOLE VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"), rows))
        return false;
    // The vector is reused, so without this the rows of the previous table would be bound to the
    // next statement.
    rows.clear();
    for (const Screen &s : d.Screens)
        rows.push_back({s.BoreholeId, s.ScreenNo, s.HasTop ? QVariant(s.Top) : nullD, s.Bottom});
    if (!insert(QStringLiteral("INSERT INTO SCREEN VALUES (?, ?, ?, ?)"), rows))
        return false;
    rows.clear();
    for (const LithSamp &l : d.LithSamps)
        rows.push_back({l.BoreholeId, l.SampleNo, l.Top, l.Bottom, l.RockSymbol});
    if (!insert(QStringLiteral("INSERT INTO LITHSAMP VALUES (?, ?, ?, ?, ?)"), rows))
        return false;
    rows.clear();
    for (const WatLevel &w : d.WatLevels)
        rows.push_back({w.BoreholeId, w.WatLevelNo, dateValue(e, w.TimeOfMeas), w.WatLevMsl,
                        w.HasRoundNo ? QVariant(w.RoundNo) : QVariant(QMetaType::fromType<int>())});
    if (!insert(QStringLiteral("INSERT INTO WATLEVEL VALUES (?, ?, ?, ?, ?)"), rows))
        return false;
    rows.clear();
    for (const DrilMeth &m : d.DrilMeths)
        rows.push_back({m.BoreholeId, m.Method});
    if (!insert(QStringLiteral("INSERT INTO DRILMETH VALUES (?, ?)"), rows))
        return false;
    rows.clear();
    for (const BoreDoc &b : d.BoreDocs)
        rows.push_back({b.BoreholeId, b.FileId, b.DocType});
    if (!insert(QStringLiteral("INSERT INTO BOREDOC VALUES (?, ?, ?)"), rows))
        return false;
    rows.clear();
    for (const StoreDoc &s : d.StoreDocs)
        rows.push_back({s.FileId, s.Comments});
    if (!insert(QStringLiteral("INSERT INTO STOREDOC VALUES (?, ?)"), rows))
        return false;
    if (!db.commit())
        return fail(db.lastError(), QStringLiteral("commit"));
    return true;
}

// The rules run in order and build on the levels left by the ones before. Borehole 7 has
// coordinates and a depth but no screen top, so with groupedRule7 it stays at 1, 1.
std::map<int, std::pair<int, int>> expectedQualityLevels(bool groupedRule7)
{
    const auto &d = data();
    std::map<int, std::pair<int, int>> lv;
    for (const auto &b : d.Boreholes) {
        int loc = 0, dat = 0;
        if (b.HasXY)
            loc = dat = 1;
        auto any = [&](auto &rows, auto pred) {
            for (const auto &r : rows)
                if (r.BoreholeId == b.Id && pred(r))
                    return true;
            return false;
        };
        if (loc == 1 && dat == 1 && b.HasDrillDepth && any(d.Screens, [](auto &s) { return s.HasTop; }))
            loc = dat = 2;
        if (dat == 2 && any(d.LithSamps, [](auto &l) {
                return l.RockSymbol != "X" && l.RockSymbol != "B" && l.RockSymbol != "U";
            }))
            dat = 3;
        // Needs an L document whose comment contains neither SCAN nor SKAN in any case; borehole
        // 15 has only a SCANNED one and gains nothing here.
        if (loc > 1) {
            for (const auto &bd : d.BoreDocs)
                if (bd.BoreholeId == b.Id && bd.DocType == "L")
                    for (const auto &sd : d.StoreDocs)
                        if (sd.FileId == bd.FileId && !sd.Comments.toUpper().contains("SCAN")
                            && !sd.Comments.toUpper().contains("SKAN"))
                            loc = 3;
        }
        // One two-letter symbol is enough: DS with X goes from 2 through 3 to 4, while S with G
        // stays at 3.
        if (dat == 3 && any(d.LithSamps, [](auto &l) { return l.RockSymbol.size() == 2; }))
            dat = 4;
        // Asks for more than 1, not for 3, so a location can go from 2 straight to 4.
        if (loc > 1
            && (b.ElevaMetho == "P" || b.ElevaMetho == "N" || b.LocatMetho == "DG" || b.LocatMetho == "GR"
                || b.LocatMetho == "I"))
            loc = 4;
        const bool methodOk = any(d.DrilMeths, [](auto &m) { return m.Method != "R"; });
        // Ungrouped, the method alone is enough: borehole 17 has no coordinates, yet any method
        // but R gives it 0, 5.
        if ((groupedRule7 && dat == 4 && methodOk) || (!groupedRule7 && (dat == 4 || methodOk)))
            dat = 5;
        // As each borehole has a level with a round number, a location above 1 ends at 5 with
        // these rows.
        if (loc > 1 && any(d.WatLevels, [](auto &w) { return w.HasRoundNo; }))
            loc = 5;
        lv[b.Id] = {loc, dat};
    }
    return lv;
}

} // namespace kvtest::jupiter
