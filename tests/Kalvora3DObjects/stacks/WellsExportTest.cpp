// The wells export for the cloud data service: 2,000 wells with layers,
// screens, inclinations and water levels into the five tables, read back by
// sqlite3 row for row; elevations from depths; the tables left out when they
// would be empty (with one message); fields holding the separator quoted;
// the database offered for saving never replaces an existing file.
#include "kvDatabaseUtils.h"
#include "kvDateTime.h"
#include "kvKalvoraGlobal.h"
#include "kvUserQuestion.h"
#include "kvWells.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// CreateStack hands out a stack the caller owns; AddStack takes it over and returns a plain
// pointer, so the returned well lives as long as AWells keeps it. The cast down relies on
// TekKvWells making its stacks as TekKvWell.
TekKvWell *WellsExportAdd(TekKvWells &AWells, const QString &AId, double AE, double AN, double AZ)
{
    auto s = AWells.CreateStack();
    s->SetIDStr(AId);
    s->SetEasting(AE);
    s->SetNorthing(AN);
    s->SetElevation(AZ);
    s->SetOrigElevation(float(AZ));
    return static_cast<TekKvWell *>(AWells.AddStack(std::move(s)));
}

// ATop and ABottom are depths below the well's elevation, not elevations. The tests expect the
// export to subtract them: elevation 30 with depths 2 and 5 gives 28.00 and 25.00.
void WellsExportLayer(TekKvWell *AWell, float ATop, float ABottom, const QString &ACode)
{
    auto *i = static_cast<TekKvCylinderLayerWellInfo *>(AWell->CylinderLayerInfos()->Add(AWell));
    i->Top = ATop;
    i->Bottom = ABottom;
    i->SetCode(ACode);
}

// Two decimals, as printf('%.2f') gives in the queries, so both sides of a comparison are the same
// text.
QString WellsExportNum(double AValue)
{
    return QString::number(AValue, 'f', 2);
}

// The rows of a query as sqlite3 prints them (fields joined by "|").
QStringList WellsExportSqlite(const QString &ADatabase, const QString &ASql)
{
    QString out;
    // A failed run is recorded but does not stop the test; the text sqlite3 printed is added to
    // the failure.
    EXPECT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"), {ADatabase, ASql}, &out), 0) << out.toStdString();
    // Without SkipEmptyParts the newline after the last row would count as one more, empty row.
    QStringList rows = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &r : rows)
        r = r.trimmed();
    return rows;
}

// The members are built in the order they stand: global takes its path from dir, so dir must come
// first. They go in the opposite order, the wells before the folder is removed. Each test gets a
// fixture of its own.
class WellsExport : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), dir.path()};
    kvtest::TAnswers answers{TModalResult::mrOk};
    TekKvWells wells;
};

} // namespace

// The expected rows are collected while the wells are made, in the same order. Ordering the
// queries by rowid therefore also checks that the export keeps the order of wells and layers.
TEST_F(WellsExport, TwoThousandWellsReadBackBySqliteRowForRow)
{
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("sqlite3")));
    QStringList boreholes, lithology, screens, inclinations, levels;
    for (int i = 0; i < 2000; ++i) {
        // The number after the blank is the loop counter, so identifiers stay unique although the
        // first part repeats after 300 wells: 1 gives "101. 1" and 301 gives "101. 301".
        const QString id = QStringLiteral("%1. %2").arg(100 + i % 300).arg(i);
        // The steps are multiples of a quarter, which binary numbers hold exactly, so two decimals
        // lose nothing. Well 1 stands at 500003.25, 6100011.50 with elevation 10.75.
        const double e = 500000 + i * 3.25, n = 6100000 + (i % 97) * 11.5, z = 10 + (i % 50) * 0.75;
        TekKvWell *w = WellsExportAdd(wells, id, e, n, z);
        boreholes << QStringList{id, WellsExportNum(e), WellsExportNum(n), WellsExportNum(z)}.join('|');
        // One to four layers of 2.5 each, one below the other. Well 2 has three, from depths 0 to
        // 7.5.
        const int layers = 1 + i % 4;
        for (int l = 0; l < layers; ++l) {
            const float top = float(l * 2.5), bottom = float((l + 1) * 2.5);
            // The code moves on by one for each layer, so neighbouring layers of a well never
            // share a code.
            const QString code = QStringLiteral("L%1").arg((i + l) % 7);
            WellsExportLayer(w, top, bottom, code);
            lithology << QStringList{id, WellsExportNum(z - top), WellsExportNum(z - bottom), code}.join('|');
        }
        if (i % 3 == 0) {
            w->FilterInfos().push_back({4, 6, 1, QString(), 1});
            screens << QStringList{id, QStringLiteral("1"), WellsExportNum(z - 4), WellsExportNum(z - 6)}.join('|');
        }
        if (i % 5 == 0) {
            w->SetIncAngle(float(i % 30));
            w->SetIncDirection(float(i % 360));
            // Angle and direction both zero mean no inclination, so no row is expected: that
            // happens for wells 0, 360, 720 and so on. Well 30 has angle 0 but direction 30 and
            // does get a row.
            if (i % 30 != 0 || i % 360 != 0)
                inclinations << QStringList{id, WellsExportNum(i % 30), WellsExportNum(i % 360)}.join('|');
        }
        if (i % 4 == 0) {
            const QDateTime when(QDate(2001, 1, 1).addDays(i), QTime(8, 30));
            TekKvWellWaterLevelInfo l;
            l.Elevation = float(z - 1.5);
            l.Depth = 1.5f;
            // The time is held as a number of days, in which 8:30 is no exact binary fraction; the
            // text read back must still be whole to the second.
            l.DateTime = kv::dateTimeToDays(when);
            l.IntakeNo = std::uint16_t(1 + i % 2);
            w->WaterLevelInfos().push_back(l);
            // The expected level passes through float as the stored field does, so both are
            // rounded alike.
            levels << QStringList{id, QString::number(1 + i % 2), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                  WellsExportNum(double(float(z - 1.5)))}
                          .join('|');
        }
    }
    QString message;
    const QString db = wells.WriteNimboraDatabase(dir.filePath(QStringLiteral("out")), message);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    // The name ends in .mdb, yet the queries below open the file as a SQLite database.
    EXPECT_EQ(QFileInfo(db).fileName(), QStringLiteral("ExportedWells.mdb"));
    // Numbers as the two-decimal texts the files held.
    const struct
    {
        const char *Sql;
        QStringList *Expected;
    } tables[] = {
        {"SELECT Borehole_Id, printf('%.2f', X), printf('%.2f', Y), printf('%.2f', Elevation) FROM Borehole "
         "ORDER BY rowid",
         &boreholes},
        {"SELECT Borehole_Id, printf('%.2f', Top_Elevation), printf('%.2f', Bottom_Elevation), Symbol FROM Lithology "
         "ORDER BY rowid",
         &lithology},
        {"SELECT Borehole_Id, Screen_Number, printf('%.2f', Top_Elevation), printf('%.2f', Bottom_Elevation) FROM "
         "Screen ORDER BY rowid",
         &screens},
        {"SELECT Borehole_Id, printf('%.2f', Angle), printf('%.2f', Direction) FROM Inclination ORDER BY rowid",
         &inclinations},
        {"SELECT Borehole_Id, Intake_Number, Time_of_Measurement, printf('%.2f', Water_Level_Elevation) FROM "
         "Water_Level ORDER BY rowid",
         &levels},
    };
    for (const auto &t : tables) {
        // A failure inside the loop then names the query it came from.
        SCOPED_TRACE(t.Sql);
        const QStringList rows = WellsExportSqlite(db, QString::fromLatin1(t.Sql));
        EXPECT_EQ(rows.size(), t.Expected->size());
        EXPECT_EQ(rows, *t.Expected);
    }
    EXPECT_EQ(boreholes.size(), 2000);
}

// One well with a layer but no screen, inclination or water level: two tables are filled and three
// are empty.
TEST_F(WellsExport, EmptyTablesAreLeftOutWithOneMessageAndDepthsBecomeElevations)
{
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("sqlite3")));
    TekKvWell *a = WellsExportAdd(wells, QStringLiteral("A;1"), 1000, 2000, 30);
    WellsExportLayer(a, 2, 5, QStringLiteral("ml"));
    QString message;
    const QString db = wells.WriteNimboraDatabase(dir.filePath(QStringLiteral("out")), message);
    EXPECT_EQ(message, QStringLiteral("No screens to export. No Inclinations to export. No water levels to export. "));
    EXPECT_EQ(
        WellsExportSqlite(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")),
        (QStringList{QStringLiteral("Borehole"), QStringLiteral("Lithology")}));
    // The identifier holding the separator is quoted in the file and whole in the table.
    EXPECT_EQ(WellsExportSqlite(db, QStringLiteral("SELECT Borehole_Id, printf('%.2f', Top_Elevation), "
                                                   "printf('%.2f', Bottom_Elevation), Symbol FROM Lithology")),
              QStringList{QStringLiteral("A;1|28.00|25.00|ml")});
    QStringList names, types;
    const QString file = dir.filePath(QStringLiteral("lithology.csv"));
    // The result counts the data rows without the header line: one layer, one row.
    EXPECT_EQ(wells.WriteLithologyCSV(file, names, types), 1);
    EXPECT_EQ(names, (QStringList{"Borehole_Id", "Top_Elevation", "Bottom_Elevation", "Symbol"}));
    EXPECT_EQ(types, (QStringList{" VARCHAR(60)", " DOUBLE", " DOUBLE", " VARCHAR(60)"}));
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The file is opened without text translation, so the line ends are compared as they were
    // written.
    EXPECT_EQ(QString::fromUtf8(csv.readAll()),
              QStringLiteral("Borehole_Id;Top_Elevation;Bottom_Elevation;Symbol\n\"A;1\";28.00;25.00;ml\n"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out/Screen.csv"))));

    // Angle 0 with direction 45 is an inclination.
    a->SetIncDirection(45);
    // The same folder again. db still holds the path of the first export and is read below, so the
    // second export must have replaced the database there. The message must start afresh too, as
    // the line about inclinations has to be gone.
    wells.WriteNimboraDatabase(dir.filePath(QStringLiteral("out")), message);
    EXPECT_EQ(message, QStringLiteral("No screens to export. No water levels to export. "));
    EXPECT_EQ(WellsExportSqlite(db, QStringLiteral("SELECT Borehole_Id, Angle, Direction FROM Inclination")),
              QStringList{QStringLiteral("A;1|0.0|45.0")});
}

TEST_F(WellsExport, NoWellsSaysSoAndTheSavedCopyNeverReplacesAFile)
{
    wells.ExportNimboraFile();
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("There are no wells within the scene extent to export")});

    TekKvWell *a = WellsExportAdd(wells, QStringLiteral("A"), 1000, 2000, 30);
    WellsExportLayer(a, 0, 5, QStringLiteral("s"));
    // The braces below close the file, so its bytes are on disk before the export looks at it.
    const QString existing = dir.filePath(QStringLiteral("taken.sqlite"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    const QString target = dir.filePath(QStringLiteral("saved.sqlite"));
    QStringList offered;
    // Stands in for the file dialog: the first question is answered with the taken name, later
    // ones with the free name. It holds references to locals of this test, so the previous handler
    // is put back as soon as the export returns.
    const TFileNameHandler previousUi = SetFileNameUi([&](TFileNameQuestion &AQuestion) {
        offered << (offered.isEmpty() ? existing : target);
        AQuestion.FileName = offered.back();
        return true;
    });
    answers.Texts.clear();
    wells.ExportNimboraFile();
    SetFileNameUi(previousUi);
    // Exactly two questions: the taken name was refused and the free one accepted.
    EXPECT_EQ(offered, (QStringList{existing, target}));
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("The file already exists, please choose another name")))
        << answers.Texts.join('|').toStdString();
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep"));
    ASSERT_TRUE(QFile::exists(target));
    // No partly written file may stay beside the finished one.
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    // The other tests require sqlite3; here the checks above hold without it, so only this one is
    // left out.
    if (kvtest::haveProgram(QStringLiteral("sqlite3")))
        EXPECT_EQ(WellsExportSqlite(target, QStringLiteral("SELECT COUNT(*) FROM Borehole")), QStringList{"1"});
}
