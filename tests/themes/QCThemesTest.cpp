// The QC themes' models: the cumulated thickness of 3D grid columns, and the
// overlapping points of an interpretation database (a SpatiaLite file with
// planted overlaps, checked with SpatiaLite's own ST_Intersects).
#include "ekThemesDBImportModel.h"
#include "ekThemesIntpQCModel.h"
#include "ekThemesThickQCModel.h"
#include "ekThemesWellQCModel.h"

#include "TestUtils.h"
#include "kvSpatiaLiteDB.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <set>
#include <tuple>

namespace {

// A 3D grid of 1 x 1 columns 2 x 1 nodes, AZ layers from elevation 0 spaced 2.5.
TGrid QCThemesColumnGrid(const std::vector<double> &AColumn0, const std::vector<double> &AColumn1)
{
    // NaN in a column stands for a blank node. The columns lie at X 0 and X 10, and AColumn1 must
    // be at least as long as AColumn0, whose size sets the number of layers.
    TGrid g(TGridValueType::gvtDouble);
    const int nz = int(AColumn0.size());
    // The top elevation is 2.5 times the number of gaps, not of nodes: five nodes reach from 0 to
    // 10.
    g.InitGrid(0, 0, 0, 10, 0, 2.5 * (nz - 1), 2, 1, nz, TGridValueType::gvtDouble);
    for (int k = 0; k < nz; ++k) {
        for (int i = 0; i < 2; ++i) {
            const double v = (i == 0 ? AColumn0 : AColumn1)[std::size_t(k)];
            if (std::isnan(v))
                g.SetValueBlank(i, 0, k);
            else
                g.SetValue(i, 0, k, v);
        }
    }
    return g;
}

// Answers every message with OK (noted) and every save dialog with AFile.
struct QCThemesAnswers
{
    // The message texts in the order they came. Tests compare the whole list, so an unexpected
    // message fails them too.
    QStringList Texts;
    QString SaveAs;
    // The handlers in place before, kept so that the destructor can put them back.
    TMessageDlgHandler Old;
    TFileNameHandler OldFiles;
    // Both handlers are global and hold this, so the object must stay where it is while they are
    // installed. They read SaveAs when asked, which lets a test change the answer between two
    // runs.
    QCThemesAnswers()
    {
        Old = SetMessageDlgHandler([this](const QString &t, TMsgDlgType, TMsgDlgButtons) {
            Texts << t;
            return TModalResult::mrOk;
        });
        OldFiles = SetFileNameUi([this](TFileNameQuestion &q) {
            q.FileName = SaveAs;
            // An empty SaveAs plays a cancelled save dialog.
            return !SaveAs.isEmpty();
        });
    }
    // Without this, later tests would call handlers whose object is gone.
    ~QCThemesAnswers()
    {
        SetMessageDlgHandler(Old);
        SetFileNameUi(OldFiles);
    }
    // A copy would put the old handlers back a second time, while the installed ones still point
    // to the first object.
    QCThemesAnswers(const QCThemesAnswers &) = delete;
    QCThemesAnswers &operator=(const QCThemesAnswers &) = delete;
};

// Runs the sqlite3 program on the file, so the checks do not pass through the model's own database
// code. The extension is loaded first because the statements use SpatiaLite functions. Its call
// returns NULL, printed as an empty line that trimmed() takes away.
QString QCThemesSql(const QString &ADb, const QString &ASql)
{
    QString out;
    kvtest::runProgram(QStringLiteral("sqlite3"),
                       {ADb, QStringLiteral("SELECT load_extension('mod_spatialite');"), ASql}, &out);
    return out.trimmed();
}

using QCThemesPositions = std::set<std::tuple<QString, QString, int>>;

// "x|y|count" lines as a set.
QCThemesPositions QCThemesParse(const QString &AText)
{
    // A set drops order and repeats, so two results compare equal whatever order their rows came
    // in. Lines without exactly three fields, such as empty output or an error text, are left out.
    QCThemesPositions s;
    for (const QString &l : AText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = l.split(QLatin1Char('|'));
        if (f.size() == 3)
            s.insert({f[0], f[1], f[2].toInt()});
    }
    return s;
}

} // namespace

// The expected thickness is the number of counted nodes times the spacing of 2.5, so ten nodes
// give 25 although they span only 22.5. In the first case 20 and 15 count, 10 equals the exclusive
// minimum and 25 is above the maximum: 2 x 2.5 = 5.
TEST(ThickQCThickness, EachColumnCountsTheNodesTheRuleAccepts)
{
    const double blank = std::nan("");
    const struct
    {
        const char *Case;
        // Mode 1 counts values in the interval from Min to Max, mode 2 counts values whose rounded
        // number is in Lithology. With {3, 4}, 3.4 counts as 3, 3.5 and 4 count as 4, and 2.5
        // rounds to 2 and does not: 3 x 2.5 = 7.5.
        int Mode;
        double Min, Max;
        std::vector<int> Lithology;
        std::vector<double> Column;
        double Expected; // NaN: blank
    } cases[] = {
        {"the minimum is exclusive, the maximum inclusive", 1, 10, 20, {}, {10, 20, 15, 25}, 5},
        {"ten counted nodes of 2.5 give 25", 1, 0, 100, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 25},
        {"all blank stays blank", 1, 0, 100, {}, {blank, blank, blank}, blank},
        {"taking part but none in the interval gives 0", 1, 0, 1, {}, {5, 6, blank}, 0},
        {"lithologies rounded half to even", 2, 0, 0, {3, 4}, {3.4, 3.5, 2.5, 4}, 7.5},
        {"several lithologies", 2, 0, 0, {1, 4}, {1, 2, 3.5, 4.4}, 7.5},
    };
    for (const auto &c : cases) {
        // The second column is blank throughout, so its result must be blank in every case. A
        // mix-up of the columns would show there.
        const TGrid g = QCThemesColumnGrid(c.Column, std::vector<double>(c.Column.size(), blank));
        // The result grid gets no size here; CountThickness has to set it, one node per column.
        // The size is asserted before nodes are read.
        TGrid r(TGridValueType::gvtSingle);
        ThickQC::CountThickness(g, c.Mode, c.Min, c.Max, c.Lithology, nullptr, nullptr, nullptr, r);
        ASSERT_EQ(r.NumNodesX(), 2) << c.Case;
        EXPECT_EQ(r.NumNodesY(), 1) << c.Case;
        EXPECT_TRUE(r.NodeIsBlank(1, 0)) << c.Case;
        if (std::isnan(c.Expected))
            EXPECT_TRUE(r.NodeIsBlank(0, 0)) << c.Case;
        else
            EXPECT_NEAR(r.GetValue(0, 0), c.Expected, 1e-6) << c.Case;
    }
}

// The limits are added step by step to one grid in which all nodes count, so each expected value
// follows from the number of nodes left over, times 2.5.
TEST(ThickQCThickness, SurfacesAndRegionLimitTheNodesAndColumns)
{
    // Nodes at 0, 2.5, 5, 7.5 and 10, all counted without limits.
    const TGrid g = QCThemesColumnGrid({1, 1, 1, 1, 1}, {1, 1, 1, 1, 1});
    TGrid upper(TGridValueType::gvtSingle), lower(TGridValueType::gvtSingle);
    // The surfaces have 2 x 2 nodes over 0 to 10 in X and Y, so they cover both columns of the
    // grid.
    upper.InitGrid(0, 0, 10, 10, 2, 2);
    lower.InitGrid(0, 0, 10, 10, 2, 2);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            upper.SetValue(i, j, 7.5); // at most: 7.5 takes part
            lower.SetValue(i, j, 2.5); // above: 2.5 does not
        }
    TGrid r(TGridValueType::gvtSingle);
    // The same result grid is passed to the later calls as well, so each call must replace what
    // the one before left in it.
    ThickQC::CountThickness(g, 1, 0, 10, {}, &upper, &lower, nullptr, r);
    EXPECT_NEAR(r.GetValue(0, 0), 5, 1e-6); // 5 and 7.5
    // A blank upper surface does not limit; a blank lower one leaves no node above it.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            upper.SetValueBlank(i, j, 0);
    ThickQC::CountThickness(g, 1, 0, 10, {}, &upper, &lower, nullptr, r);
    EXPECT_NEAR(r.GetValue(0, 0), 7.5, 1e-6); // 5, 7.5 and 10
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            lower.SetValueBlank(i, j, 0);
    ThickQC::CountThickness(g, 1, 0, 10, {}, &upper, &lower, nullptr, r);
    // No node takes part here, which gives blank and not 0. A thickness of 0 needs at least one
    // node that takes part but fails the value rule, as in the interval case of the test before.
    EXPECT_TRUE(r.NodeIsBlank(0, 0));
    EXPECT_TRUE(r.NodeIsBlank(1, 0));
    // Only the column inside the region.
    TqmCoords region;
    // The ring repeats its first point to close. It reaches from -1 to 5 in X, so the column at X
    // 0 is inside and the one at X 10 outside.
    for (const auto &[x, y] : std::vector<std::pair<double, double>>{{-1, -1}, {5, -1}, {5, 1}, {-1, 1}, {-1, -1}})
        region.AddNew(x, y, 0);
    ThickQC::CountThickness(g, 1, 0, 10, {}, nullptr, nullptr, &region, r);
    // All five nodes count: 5 x 2.5 = 12.5.
    EXPECT_NEAR(r.GetValue(0, 0), 12.5, 1e-6);
    EXPECT_TRUE(r.NodeIsBlank(1, 0));
}

TEST(ThickQCThickness, LithologyValuesComeFromTheLegendTexts)
{
    // The value is the whole number before the underscore, or the entire text without one. "x_BAD"
    // has none and is dropped, and the values come back in rising order, not in that of the
    // legend.
    EXPECT_EQ(ThickQC::LithologyValuesOf({"12_SAND", "3_CLAY", "7", "x_BAD"}), (std::vector<int>{3, 7, 12}));
}

// Overlaps are looked up twice, by the model and by a SpatiaLite query on the same file. Both
// helpers below return the same kind of set, so that the two can be compared directly.
class IntpQCOverlaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TdmSpatiaLite::SetConnectRetryDelay(10);
        db = dir.filePath(QStringLiteral("interpretation points.sqlite"));
        TdmSpatiaLite dm;
        ASSERT_TRUE(dm.CreateInterpretationDBAndTables(db, {"Layer A", tableB, "C"}, 25832));
        // The connection is closed before the separate sqlite3 process writes to the file, as an
        // open one could hold a lock on it.
        dm.DisconnectFromDatabase();
        // Planted: three points at one position, two with equal X and Y but
        // another Z, two a fraction of a millimetre apart (no overlap), one
        // shared position across the tables; C has none.
        const char *const rows[][4] = {
            {"Layer A", "10", "10", "5"}, {"Layer A", "10", "10", "5"}, {"Layer A", "10", "10", "5"},
            {"Layer A", "20", "20", "1"}, {"Layer A", "20", "20", "2"}, {"Layer A", "30.0004", "30", "0"},
            {"Layer A", "30", "30", "0"}, {"B", "10", "10", "5"},       {"B", "50", "50", "1"},
            {"B", "50", "50", "1.5"},     {"C", "60", "60", "0"},       {"C", "61", "61", "0"},
        };
        // One transaction for all rows, so they go in together.
        QString sql = QStringLiteral("BEGIN;");
        int uid = 0;
        for (const auto &r : rows) {
            // "B" in the rows is short for tableB; the other names are used as they are.
            const QString table = QString::fromLatin1(r[0]) == QLatin1String("B") ? tableB : QString::fromLatin1(r[0]);
            // Inside a quoted SQL name a quote is written twice.
            QString quoted = table;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            // The rows hold X, Y, Z, but the statement takes Z first, hence r[3] before r[1] and
            // r[2]. The 25832 must equal the number the tables were created with, or SpatiaLite
            // refuses the geometry. The uid runs on across the tables and so is unique in all of
            // them.
            sql += QStringLiteral("INSERT INTO \"%1\" (uid, z, xypoint) VALUES ('%2', %3, MakePoint(%4, %5, 25832));")
                       .arg(quoted, QString::number(++uid), QString::fromLatin1(r[3]), QString::fromLatin1(r[1]),
                            QString::fromLatin1(r[2]));
        }
        sql += QStringLiteral("COMMIT;");
        QCThemesSql(db, sql);
        // QCThemesSql does not report a failed statement, so this count shows that the rows
        // arrived: seven of the twelve belong to Layer A.
        ASSERT_EQ(QCThemesSql(db, QStringLiteral("SELECT COUNT(*) FROM \"Layer A\";")), QStringLiteral("7"));
    }

    // The positions SpatiaLite finds: points whose geometries intersect
    // (and, complete, whose Z is equal), as x|y|count of each position.
    QCThemesPositions SpatiaLiteOverlaps(const QStringList &ATables, bool AComplete)
    {
        // The tables are put into one temporary table, whose rowid is unique across them, and
        // joined with itself. A point meets itself too, so a count of 1 means it is alone and only
        // more than 1 is an overlap. UNION ALL is needed, as UNION would merge the equal points
        // being looked for. The three points at 10/10 give three equal rows with count 3, which
        // DISTINCT makes one.
        QStringList parts;
        for (QString t : ATables)
            parts << QStringLiteral("SELECT xypoint, z FROM \"%1\"").arg(t.replace(QLatin1Char('"'), "\"\""));
        const QString sql =
            QStringLiteral("CREATE TEMP TABLE u AS %1; SELECT DISTINCT printf('%.4f', ST_X(a.xypoint)), "
                           "printf('%.4f', ST_Y(a.xypoint)), COUNT(*) FROM u a JOIN u b ON ST_Intersects(a.xypoint, "
                           "b.xypoint) %2 GROUP BY a.rowid HAVING COUNT(*) > 1;")
                .arg(parts.join(QStringLiteral(" UNION ALL ")),
                     AComplete ? QStringLiteral("AND a.z = b.z") : QString());
        return QCThemesParse(QCThemesSql(db, sql));
    }
    QCThemesPositions ResultOverlaps(const QString &AResult, const QString &ATable)
    {
        // X and Y are printed with four decimals as in SpatiaLiteOverlaps, because the sets
        // compare them as text. Four are enough to keep 30.0004 apart from 30.
        QString t = ATable;
        t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QCThemesParse(QCThemesSql(
            AResult, QStringLiteral("SELECT printf('%.4f', X), printf('%.4f', Y), OverlapCount FROM \"%1\";").arg(t)));
    }

    QTemporaryDir dir;
    QString db;
    // A name that breaks unescaped brackets (SpatiaLite refuses quotes in table names).
    const QString tableB = QStringLiteral("B] [x");
};

TEST_F(IntpQCOverlaps, FindsExactlyThePlantedOverlapsAsSpatiaLiteDoes)
{
    QCThemesAnswers answers;
    answers.SaveAs = dir.filePath(QStringLiteral("qc result.sqlite"));
    // The bytes of the whole file, so that any write to the user's database shows, even one that
    // leaves the rows equal.
    const QByteArray before = kvtest::readFile(db);
    // The two switches for searching within and across tables are left at their defaults; the
    // result tables below show that both searches run.
    IntpQC::TCalcParams p;
    p.FDatabasePath = db;
    p.FTableNamesList = QStringList{QStringLiteral("Layer A"), tableB, QStringLiteral("C")};
    p.FPointPrefix = QStringLiteral("QC");
    TIntpQCModel model;
    ASSERT_TRUE(model.ExecuteIntpQCCalc(p)) << answers.Texts.join('|').toStdString();
    ASSERT_TRUE(QFileInfo::exists(answers.SaveAs)) << answers.Texts.join('|').toStdString();
    // The user's file is only read; the working folder is gone.
    EXPECT_EQ(kvtest::readFile(db), before);
    EXPECT_FALSE(QFileInfo::exists(model.WorkFolder()));

    // The result tables in their order: per table complete then planar, then across.
    const QString tables = QCThemesSql(answers.SaveAs, QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                                      "'table' ORDER BY rowid;"));
    // A search without overlaps gets no table. C has none at all, and tableB has only the planar
    // one, since its two points at 50/50 differ in Z. The rowid of sqlite_master gives the order
    // of creation.
    EXPECT_EQ(tables.split('\n'),
              (QStringList{"Layer A_XYZ", "Layer A_XY", tableB + "_XY", "Across_XYZ", "Across_XY"}));
    const struct
    {
        QString Result;
        QStringList Searched;
        bool Complete;
    } searches[] = {
        {"Layer A_XYZ", {"Layer A"}, true},
        {"Layer A_XY", {"Layer A"}, false},
        {tableB + "_XY", {tableB}, false},
        {"Across_XYZ", {"Layer A", tableB, "C"}, true},
        {"Across_XY", {"Layer A", tableB, "C"}, false},
    };
    for (const auto &s : searches) {
        const QCThemesPositions expected = SpatiaLiteOverlaps(s.Searched, s.Complete);
        // Two empty sets would be equal, so the expected one must hold something for the
        // comparison to mean anything.
        EXPECT_FALSE(expected.empty()) << s.Result.toStdString();
        EXPECT_EQ(ResultOverlaps(answers.SaveAs, s.Result), expected) << s.Result.toStdString();
    }
    // Three points at one position: one row with 3; planar overlaps give the highest Z.
    EXPECT_EQ(QCThemesSql(answers.SaveAs, "SELECT ID, X, Y, Z, OverlapCount, Tables FROM \"Layer A_XY\" ORDER BY ID;"),
              QStringLiteral("1|10.0|10.0|5.0|3|Layer A\n2|20.0|20.0|2.0|2|Layer A"));
    // The tables text across tables: names with a blank quoted.
    EXPECT_EQ(QCThemesSql(answers.SaveAs, "SELECT DISTINCT Tables FROM Across_XY;"),
              QStringLiteral("\"Layer A\",\"B] [x\",C"));
}

// Three runs with one model object, so a run must not depend on what the one before left in it.
// The answers are cleared in between because the texts add up.
TEST_F(IntpQCOverlaps, NothingFoundCancelledOrAnOldUnionTable)
{
    QCThemesAnswers answers;
    TIntpQCModel model;
    IntpQC::TCalcParams p;
    p.FDatabasePath = db;
    // A table without overlaps: the message, no save dialog.
    p.FTableNamesList = QStringList{QStringLiteral("C")};
    p.FCalcAcrossTables = false;
    // A file name is ready, so a save dialog that did open would lead to this file. That it does
    // not exist shows that nothing was saved.
    answers.SaveAs = dir.filePath(QStringLiteral("never.sqlite"));
    ASSERT_TRUE(model.ExecuteIntpQCCalc(p));
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("No overlapping points found")});
    EXPECT_FALSE(QFileInfo::exists(answers.SaveAs));

    // A database that holds a union table of its own still searches across
    // tables (in the working copy); a cancelled save leaves nothing behind.
    QCThemesSql(db, QStringLiteral("CREATE TABLE Kv3D_TMP_UNION_TABLE (a INTEGER);"));
    answers.Texts.clear();
    // From here on a save dialog counts as cancelled.
    answers.SaveAs.clear();
    p.FTableNamesList = QStringList{QStringLiteral("Layer A"), tableB};
    p.FCalcAcrossTables = true;
    p.FCalcWithinTables = false;
    // Cancelling is no failure: the call returns true and gives no message.
    ASSERT_TRUE(model.ExecuteIntpQCCalc(p)) << answers.Texts.join('|').toStdString();
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(model.WorkFolder()));
    // The user's own union table must still be there and empty. Had the search dropped or filled
    // it, the count would not read 0.
    EXPECT_EQ(QCThemesSql(db, QStringLiteral("SELECT COUNT(*) FROM Kv3D_TMP_UNION_TABLE;")), QStringLiteral("0"));

    // A missing table fails with a message.
    answers.Texts.clear();
    p.FTableNamesList = QStringList{QStringLiteral("Layer A"), QStringLiteral("gone")};
    EXPECT_FALSE(model.ExecuteIntpQCCalc(p));
    // One message for the failure, asserted before its text is read.
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].contains(QStringLiteral("gone"))) << answers.Texts[0].toStdString();
}

TEST(IntpQCText, TablesTextIsDelimitedAndCsvFieldsQuoted)
{
    // Names are joined by commas. One with a blank, a comma or a quote is put in quotes, and a
    // quote inside it is doubled: F"G becomes "F""G".
    EXPECT_EQ(IntpQC::AcrossTablesText({"A", "B C", "D,E", "F\"G"}), QStringLiteral("A,\"B C\",\"D,E\",\"F\"\"G\""));
    // A comma alone needs no quotes in a CSV field, while a semicolon or a quote does. The last
    // case is a text that is quoted in part already: its quotes are doubled and the whole is
    // quoted again.
    EXPECT_EQ(IntpQC::CsvField(QStringLiteral("A,B")), QStringLiteral("A,B"));
    EXPECT_EQ(IntpQC::CsvField(QStringLiteral("A;B")), QStringLiteral("\"A;B\""));
    EXPECT_EQ(IntpQC::CsvField(QStringLiteral("\"A\",B")), QStringLiteral("\"\"\"A\"\",B\""));
}

// A segment is cut into equal pieces so that its end vertex is met exactly. A length of 10 with
// spacing 3 gives three pieces of 3.33, longer than asked, and a segment shorter than the spacing
// stays one piece.
TEST(DBImportSampling, PolylinesKeepEveryVertexOnceAndAxesStopBeforeTheMaximum)
{
    using V = DBImport::TVertex;
    const struct
    {
        const char *Case;
        std::vector<V> Vertices;
        double Resample;
        std::vector<V> Expected;
    } cases[] = {
        {"two vertices give a line",
         {{0, 0, 0}, {10, 0, 0}},
         3,
         {{0, 0, 0}, {10.0 / 3, 0, 0}, {20.0 / 3, 0, 0}, {10, 0, 0}}},
        {"a segment as long as the spacing keeps its end", {{0, 0, 0}, {0, 5, 0}}, 5, {{0, 0, 0}, {0, 5, 0}}},
        {"a short segment keeps its end", {{0, 0, 0}, {1, 0, 0}}, 5, {{0, 0, 0}, {1, 0, 0}}},
        {"an interior vertex comes once",
         {{0, 0, 0}, {0, 0, 4}, {0, 0, 6}},
         2,
         {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}, {0, 0, 6}}},
        {"one vertex gives itself", {{7, 8, 9}}, 2, {{7, 8, 9}}},
    };
    for (const auto &c : cases) {
        const std::vector<V> got = DBImport::DensifyPolyline(c.Vertices, c.Resample);
        // Asserted because the loop reads both lists by the same index. A vertex shared by two
        // segments and added twice would already fail here.
        ASSERT_EQ(got.size(), c.Expected.size()) << c.Case;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].E, c.Expected[i].E, 1e-12) << c.Case << " " << i;
            EXPECT_NEAR(got[i].N, c.Expected[i].N, 1e-12) << c.Case << " " << i;
            EXPECT_NEAR(got[i].Z, c.Expected[i].Z, 1e-12) << c.Case << " " << i;
        }
    }
    // An axis keeps the spacing as given and does not add its end: 90 is the last value and 100 is
    // left out.
    EXPECT_EQ(DBImport::ResampleAxis(0, 100, 30), (std::vector<double>{0, 30, 60, 90}));
    // A spacing of 0 gives no values, where stepping by it would not come to an end.
    EXPECT_EQ(DBImport::ResampleAxis(0, 100, 0), std::vector<double>{});
}

// These tables are made with plain SQL and hold their positions in X, Y and Z columns instead of a
// geometry, so the search has to take both kinds of table.
TEST(IntpQCPlainTables, TablesOfXYZColumnsAndALongTablesTextIsShortenedWithAMessage)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("plain.sqlite"));
    // Three tables with X, Y and Z columns and names that make a tables text of over 255 characters.
    QStringList names;
    QString sql = QStringLiteral("BEGIN;");
    for (int i = 0; i < 3; ++i) {
        // A name has 7 + 100 = 107 characters, so three of them with two commas make 323, over the
        // limit of 255.
        names << QStringLiteral("Layer%1_").arg(i) + QString(100, QLatin1Char('a'));
        sql += QStringLiteral("CREATE TABLE \"%1\" (X REAL, Y REAL, Z REAL, Note TEXT);").arg(names.last());
        sql += QStringLiteral("INSERT INTO \"%1\" VALUES (1, 2, 3, 'p');").arg(names.last());
    }
    // This table has no coordinate columns and must be missing from the list of point tables.
    sql += QStringLiteral("CREATE TABLE notes (Note TEXT); COMMIT;");
    QCThemesSql(db, sql);
    // Only the tables with positions are offered.
    QStringList sorted = names;
    // PointTables is expected to return the names in sorted order.
    sorted.sort();
    EXPECT_EQ(TIntpQCModel::PointTables(db), sorted);

    QCThemesAnswers answers;
    answers.SaveAs = dir.filePath(QStringLiteral("long.sqlite"));
    IntpQC::TCalcParams p;
    p.FDatabasePath = db;
    p.FTableNamesList = names;
    // With the search within tables off, only the two tables across all three are made.
    p.FCalcWithinTables = false;
    TIntpQCModel model;
    ASSERT_TRUE(model.ExecuteIntpQCCalc(p)) << answers.Texts.join('|').toStdString();
    // The text is too long in both result tables, yet the message comes once for the run.
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral(
                                 "One or more texts have been reduced to the maximal length of 255 characters.")});
    const QString tables = QCThemesSql(answers.SaveAs, QStringLiteral("SELECT Tables FROM Across_XYZ;"));
    EXPECT_LT(tables.size(), 256);
    // The text is cut at its end, so the first name and the comma after it are still whole.
    EXPECT_TRUE(tables.startsWith(names[0] + QLatin1Char(','))) << tables.toStdString();
    // One point from each of the three tables lies at this position, hence the count of 3 in a
    // single row.
    EXPECT_EQ(QCThemesSql(answers.SaveAs, QStringLiteral("SELECT X, Y, Z, OverlapCount FROM Across_XY;")),
              QStringLiteral("1.0|2.0|3.0|3"));
}

// Each of the three calls must return false and add one message that names what was not found. The
// names are made up, so no such objects exist.
TEST(QCThemesMissingInput, AMissingGridSurfaceOrStackObjectFailsWithAMessageAndWritesNothing)
{
    QTemporaryDir dir;
    QCThemesAnswers answers;
    ThickQC::TCalcParams thick;
    thick.FFloatGrid = QStringLiteral("No such grid");
    thick.FSurfaceName = QStringLiteral("Result");
    thick.FSurfaceDir = dir.path();
    TThickQCModel thickModel;
    EXPECT_FALSE(thickModel.ExecuteThickQCCalc(thick));
    // The file name is made from the folder and the surface name set above; a failed calculation
    // must not leave a file there.
    EXPECT_FALSE(QFileInfo::exists(thick.GetSurfaceFileName()));
    WellQC::TCalcParams well;
    well.FModelName = QStringLiteral("No such models");
    TWellQCModel wellModel;
    EXPECT_FALSE(wellModel.ExecuteWellQCCalc(well));
    // The model name is still missing too, but now the message has to name the surface.
    well.FUpperSurface = QStringLiteral("No such surface");
    EXPECT_FALSE(wellModel.ExecuteWellQCCalc(well));
    // Asserted first, because the checks below read the texts by index in the order of the calls.
    ASSERT_EQ(answers.Texts.size(), 3);
    EXPECT_TRUE(answers.Texts[0].contains(QStringLiteral("No such grid"))) << answers.Texts[0].toStdString();
    EXPECT_TRUE(answers.Texts[1].contains(QStringLiteral("No such models"))) << answers.Texts[1].toStdString();
    EXPECT_TRUE(answers.Texts[2].contains(QStringLiteral("No such surface"))) << answers.Texts[2].toStdString();
}
