/*
 * Fills a database with a small fixed set of 1D models and computes, from the same data, the rows
 * that a reader of it should return. Models and positions are constant tables, while layer depths
 * and values come from formulas, so Load and ExpectedRows agree without a second copy of the
 * numbers. Load creates the tables first and then inserts the rows in one transaction, rolled back
 * when an insert fails. ExpectedRows and RowText turn each layer row into one text, so results can
 * be compared as sets of strings.
 */
#include "ODVFixture.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace odvfixture {

namespace {
// Two fixed decimals hide rounding noise when numbers are compared as text: 23.1 gives "23.10".
QString Num(double v)
{
    return QString::number(v, 'f', 2);
}
} // namespace

// Ids must run 1, 2, 3 in list order, because ExpectedRows finds a model at index Id - 1.
const std::vector<Model> &Models()
{
    static const std::vector<Model> m = {
        {1, "M1", 10, "SkyTEM", "HM"},
        {2, "M2", 20, "SkyTEM", "LM"},
        {3, "M3", 10, "Walktem", "X"},
    };
    return m;
}

const std::vector<Position> &Positions()
{
    // The two zeros at the end of each row are placeholders for Elevation and Layers, computed
    // below.
    static const std::vector<Position> p = {
        {1, 1, "L100", true, 501000, 6201000, 0, 0}, {1, 2, "L100", true, 501050, 6201000, 0, 0},
        {1, 3, "200", true, 502000, 6202000, 0, 0},  {1, 4, "200", true, 502050, 6202000, 0, 0},
        {1, 5, "100", true, 503000, 6203000, 0, 0},  {2, 1, "Line 10-0", true, 503050, 6203000, 0, 0},
        {2, 2, "300", true, 504000, 6204000, 0, 0},  {2, 3, "300", false, 0, 6204050, 0, 0},
        {3, 1, "L100", true, 505000, 6205000, 0, 0}, {3, 2, "L100", true, 520000, 6205000, 0, 0},
    };
    static const std::vector<Position> filled = [] {
        std::vector<Position> out = p;
        for (Position &q : out) {
            // Position 3 of model 1 gets 20.5 + 3 + 1 = 24.5.
            q.Elevation = 20.5 + q.Pos + q.Model;
            // Gives two to four layers: positions 1 to 5 get 3, 4, 2, 3 and 4.
            q.Layers = 2 + q.Pos % 3;
        }
        return out;
    }();
    return filled;
}

// Layer j is 5 * j thick, so the top is the sum of the layers above: layer 1 starts at 0, layer 3
// at 5 + 10 = 15. The position has no influence.
double LayerTop(const Position &, int ALayer)
{
    double top = 0;
    for (int j = 1; j < ALayer; ++j)
        top += 5.0 * j;
    return top;
}

// Equals the top of the next layer, so the layers join without gaps: layer 3 ends at 15 + 15 = 30,
// where layer 4 starts.
double LayerBottom(const Position &P, int ALayer)
{
    return LayerTop(P, ALayer) + 5.0 * ALayer;
}

// Encodes layer, position and model in one number, so a value read from the wrong row shows: layer
// 2 at position 3 of model 1 gives 20 + 3 + 0.1 = 23.1.
double LayerRho(const Position &P, int ALayer)
{
    return 10.0 * ALayer + P.Pos + P.Model / 10.0;
}

// Expects a database without these tables, since a plain CREATE TABLE fails on an existing one. On
// failure it returns false and, if AError is given, puts the reason there.
bool Load(QSqlDatabase ADb, Engine AEngine, QString *AError)
{
    const bool fb = AEngine == Engine::Firebird;
    const QString D = AEngine == Engine::SQLite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    // Quotes the name for Firebird only. In PostgreSQL a quoted upper-case name would no longer
    // match unquoted use, which is folded to lower case.
    auto N = [&](const char *AName) {
        return fb ? QStringLiteral("\"%1\"").arg(QLatin1String(AName)) : QString::fromLatin1(AName);
    };
    const QStringList create = {
        QStringLiteral("CREATE TABLE MODEL (MODEL INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), IDENT VARCHAR(20), "
                       "EDITION INTEGER)"),
        QStringLiteral("CREATE TABLE MOEDITION (EDITION INTEGER NOT NULL PRIMARY KEY, MODSUBTYPE VARCHAR(10), IDENT "
                       "VARCHAR(20))"),
        QStringLiteral("CREATE TABLE ODVMODSE (MODEL INTEGER NOT NULL, DATATYPE VARCHAR(20), DATSUBTYPE VARCHAR(20))"),
        QStringLiteral("CREATE TABLE ODVPOS (MODEL INTEGER NOT NULL, %1 INTEGER NOT NULL, XUTM %2, YUTM %2, "
                       "ELEVATION %2, NUMLAYERS INTEGER, LINENO VARCHAR(20))")
            .arg(N("POSITION"), D),
        QStringLiteral("CREATE TABLE ODVLAYER (MODEL INTEGER NOT NULL, %1 INTEGER NOT NULL, LAYER INTEGER NOT NULL, "
                       "RHO %2, RHOSTDDEV %2, THICKNESS %2, THKSTDDEV %2, DEPTOP %2, DEPBOTTOM %2, DBOTSTDDEV %2)")
            .arg(N("POSITION"), D),
        QStringLiteral("CREATE TABLE ODVSUPPLLAYERPARAM (MODEL INTEGER NOT NULL, %1 INTEGER NOT NULL, SUPPLLAYER "
                       "INTEGER, LAYERPARAM INTEGER, NUMVALUE %2)")
            .arg(N("POSITION"), D),
        QStringLiteral("CREATE TABLE ODVSUPPLLAYERPARAMTYLST (LAYERPARAM INTEGER NOT NULL, LONGTEXT VARCHAR(40))"),
        QStringLiteral("CREATE TABLE ODVFWRES (MODEL INTEGER, DATASET INTEGER, MOPOSITION INTEGER, DAPOSITION INTEGER, "
                       "%1 INTEGER, ABSCIVAL %3, %2 INTEGER, ORDIRESVAL %3, ORDIMEAVAL %3, ORDISTDVAL %3, ORDIRESVAL2 "
                       "%3, ORDIMEAVAL2 %3, ORDISTDVAL2 %3)")
            .arg(N("SEQUENCE"), N("SEGMENT"), D),
        QStringLiteral("CREATE TABLE ODVPDSEP (MODEL INTEGER, DATASET INTEGER, MOPOSITION INTEGER, DAPOSITION INTEGER, "
                       "ABSCIPARAM VARCHAR(20), ORDIPARAM VARCHAR(20), ORDIPARAM2 VARCHAR(20))"),
        QStringLiteral("CREATE TABLE LAYTAB (FID INTEGER NOT NULL, LAY INTEGER NOT NULL, LINE VARCHAR(20), X %1, Y %1, "
                       "ELEV %1, TOPD %1, BOTD %1, RHO %1)")
            .arg(D),
    };
    auto fail = [&](const QSqlQuery &q, const QString &what) {
        if (AError)
            *AError = what + QStringLiteral(": ") + q.lastError().text();
        ADb.rollback();
        return false;
    };
    // The tables are created before the transaction starts, because Firebird cannot insert into a
    // table whose creation is not yet committed.
    QSqlQuery q(ADb);
    for (const QString &s : create)
        if (!q.exec(s))
            return fail(q, s);
    if (!ADb.transaction()) {
        if (AError)
            *AError = ADb.lastError().text();
        return false;
    }
    // A null that still carries the type double, bound where a position has no X.
    const QVariant nullD{QMetaType(QMetaType::Double)};
    // Reuses q for each insert. The statements name no columns, so the values must follow the
    // column order of the CREATE TABLE texts above.
    auto run = [&](const QString &sql, const QVariantList &values) {
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec();
    };
    for (const Model &m : Models()) {
        if (!run("INSERT INTO MODEL VALUES (?, ?, ?, ?)", {m.Id, m.Name, m.Name + "-ident", m.Edition})
            || !run("INSERT INTO ODVMODSE VALUES (?, ?, ?)", {m.Id, m.Type, m.SubType}))
            return fail(q, "MODEL");
    }
    // M1 and M3 share edition 10, and M2 has edition 20.
    if (!run("INSERT INTO MOEDITION VALUES (?, ?, ?)", {10, "A", "Ed ten"})
        || !run("INSERT INTO MOEDITION VALUES (?, ?, ?)", {20, "B", "Ed twenty"})
        || !run("INSERT INTO ODVSUPPLLAYERPARAMTYLST VALUES (?, ?)", {12, "Chargeability"})
        || !run("INSERT INTO ODVSUPPLLAYERPARAMTYLST VALUES (?, ?)", {13, "Unused code"}))
        return fail(q, "lists");
    for (const Position &p : Positions()) {
        const QVariant x = p.HasX ? QVariant(p.X) : nullD;
        if (!run("INSERT INTO ODVPOS VALUES (?, ?, ?, ?, ?, ?, ?)",
                 {p.Model, p.Pos, x, p.Y, p.Elevation, p.Layers, p.Line}))
            return fail(q, "ODVPOS");
        // Each layer goes to both ODVLAYER and LAYTAB from the same formulas, so the two tables
        // describe the same models.
        for (int l = 1; l <= p.Layers; ++l) {
            if (!run("INSERT INTO ODVLAYER VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {p.Model, p.Pos, l, LayerRho(p, l), 0.1, 5.0 * l, 0.2, LayerTop(p, l), LayerBottom(p, l), 0.3})
                || !run("INSERT INTO LAYTAB VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                        {p.Model * 100 + p.Pos, l, p.Line, x, p.Y, p.Elevation, LayerTop(p, l), LayerBottom(p, l),
                         LayerRho(p, l)}))
                return fail(q, "ODVLAYER");
            // Model 1 alone has supplementary values. Code 12 varies with the layer (layer 3 gets
            // 1.5), and code 13 is 99 throughout, so a mix-up of the codes is visible.
            if (p.Model == 1
                && (!run("INSERT INTO ODVSUPPLLAYERPARAM VALUES (?, ?, ?, ?, ?)", {p.Model, p.Pos, l, 12, 0.5 * l})
                    || !run("INSERT INTO ODVSUPPLLAYERPARAM VALUES (?, ?, ?, ?, ?)", {p.Model, p.Pos, l, 13, 99.0})))
                return fail(q, "ODVSUPPLLAYERPARAM");
        }
    }
    // Gives the first two positions of model 1 three data rows each, with the second ordinate 1.1
    // times the first.
    for (int pos = 1; pos <= 2; ++pos)
        for (int seq = 1; seq <= 3; ++seq)
            if (!run("INSERT INTO ODVFWRES VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {1, 1, pos, 1, seq, 1e-5 * seq, 1, 1.0 * seq, 1.1 * seq, 0.1, 0.0, 0.0, 0.0}))
                return fail(q, "ODVFWRES");
    if (!run("INSERT INTO ODVPDSEP VALUES (?, ?, ?, ?, ?, ?, ?)", {1, 1, 1, 1, "s", "V/Am2", ""})
        || !run("INSERT INTO ODVPDSEP VALUES (?, ?, ?, ?, ?, ?, ?)", {1, 1, 2, 1, "s", "V/Am2", ""}))
        return fail(q, "ODVPDSEP");
    if (!ADb.commit()) {
        if (AError)
            *AError = ADb.lastError().text();
        return false;
    }
    return true;
}

QString RowText(int AModel, int APos, double AX, double AY, double AElev, int ALayer, double ATop, double ABottom,
                double ARho)
{
    return QStringList{QString::number(AModel),
                       QString::number(APos),
                       Num(AX),
                       Num(AY),
                       Num(AElev),
                       QString::number(ALayer),
                       Num(ATop),
                       Num(ABottom),
                       Num(ARho)}
        .join(QLatin1Char('|'));
}

// With an empty type this gives 26 rows: 16 for model 1, 7 for model 2 and 3 for model 3. "skytem"
// gives 23, as case is ignored.
std::set<QString> ExpectedRows(const QString &AType)
{
    std::set<QString> rows;
    for (const Position &p : Positions()) {
        // The extent is widened to whole numbers and its edges count as inside: X from 500000 to
        // 510001, Y from 6200000 to 6210001. This drops position 3 of model 2, which has no X, and
        // position 2 of model 3 at X 520000.
        if (!p.HasX || p.X < std::floor(MinX) || p.X > std::ceil(MaxX) || p.Y < std::floor(MinY)
            || p.Y > std::ceil(MaxY))
            continue;
        if (!AType.isEmpty() && Models().at(size_t(p.Model - 1)).Type.compare(AType, Qt::CaseInsensitive) != 0)
            continue;
        for (int l = 1; l <= p.Layers; ++l)
            rows.insert(
                RowText(p.Model, p.Pos, p.X, p.Y, p.Elevation, l, LayerTop(p, l), LayerBottom(p, l), LayerRho(p, l)));
    }
    return rows;
}

// After Load the text is "MODEL:3 ODVMODSE:3 ODVPOS:10 ODVLAYER:32 LAYTAB:32". A table that cannot
// be counted reads "missing" instead of ending the call.
QString Fingerprint(QSqlDatabase ADb)
{
    QStringList parts;
    for (const char *t : {"MODEL", "ODVMODSE", "ODVPOS", "ODVLAYER", "LAYTAB"}) {
        QSqlQuery q(ADb);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))) || !q.next())
            parts << QStringLiteral("%1:missing").arg(QLatin1String(t));
        else
            parts << QStringLiteral("%1:%2").arg(QLatin1String(t)).arg(q.value(0).toLongLong());
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace odvfixture
