// The logs export for the cloud data service: positions and values read back
// by sqlite3; every value on its own line with the other series' fields
// empty; column names from series names cleaned, made unique, and quoted in
// the file where they hold the separator.
#include "kvDatabaseUtils.h"
#include "kvKalvoraGlobal.h"
#include "kvLogs.h"
#include "kvUserQuestion.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Feeds hand-made logs to the export and reads the result back as rows and lines of text.
// LogsExportAdd builds a log with its series and hands it to the logs object, which then owns it;
// the returned pointer just refers to it. LogsExportSqlite runs the sqlite3 program on a written
// database, so the comparison is with what another reader of the file gets. The last two tests
// drive ExportNimboraFile, where the fixture's answers collect the messages and a file name
// handler takes the place of the save dialog.
TekKvLog *LogsExportAdd(TekKvLogs &ALogs, const QString &AId, double AE, double AN, double AZ,
                        const std::vector<std::pair<QString, std::vector<std::pair<double, double>>>> &ASeries)
{
    auto log = std::make_unique<TekKvLog>(&ALogs);
    log->IDStr = AId;
    log->Easting = AE;
    log->Northing = AN;
    log->Elevation = AZ;
    for (const auto &[name, values] : ASeries) {
        TekKvLogValues s;
        s.SeriesName = name;
        for (const auto &[depth, value] : values)
            s.AddNew(depth, value);
        log->LogValuesList.push_back(std::move(s));
    }
    return ALogs.AddLog(std::move(log));
}

// A failed run is reported with EXPECT_EQ because the fatal ASSERT macros need a function that
// returns void; the caller still gets the rows that were printed.
QStringList LogsExportSqlite(const QString &ADatabase, const QString &ASql)
{
    QString out;
    EXPECT_EQ(kvtest::runProgram(QStringLiteral("sqlite3"), {ADatabase, ASql}, &out), 0) << out.toStdString();
    // The output ends with a line break, which would give an empty last row without
    // SkipEmptyParts; trimming also takes off a carriage return.
    QStringList rows = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &r : rows)
        r = r.trimmed();
    return rows;
}

class LogsExport : public ::testing::Test
{
protected:
    // dir stands before global because members are built in declaration order and global takes its
    // path from dir.
    QTemporaryDir dir;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), dir.path()};
    kvtest::TAnswers answers{TModalResult::mrOk};
    TekKvLogs logs;
};

} // namespace

TEST_F(LogsExport, ColumnNamesFromSeriesNames)
{
    struct Case
    {
        QString Series;
        QString Column;
    };
    // Brackets and hyphens become underscores while blanks and the separator stay, and leading
    // underscores are dropped. "__-Res" therefore becomes "Res", and the real "Res" after it has
    // to be "Res_2". "()" has nothing left after cleaning and is named by its place in the list,
    // 5. "depth" gets a suffix because it meets the fixed Depth column, with case ignored.
    const Case cases[] = {
        {QStringLiteral("Gamma (API) - raw"), QStringLiteral("Gamma _API_ _ raw")},
        {QStringLiteral("__-Res"), QStringLiteral("Res")},
        {QStringLiteral("Res"), QStringLiteral("Res_2")},
        {QStringLiteral("a;b"), QStringLiteral("a;b")},
        {QStringLiteral("()"), QStringLiteral("Series_5")},
        {QStringLiteral("depth"), QStringLiteral("depth_2")},
    };
    std::vector<std::pair<QString, std::vector<std::pair<double, double>>>> series;
    QStringList expected;
    for (const Case &c : cases) {
        series.push_back({c.Series, {}});
        expected << c.Column;
    }
    LogsExportAdd(logs, QStringLiteral("B1"), 0, 0, 0, series);
    EXPECT_EQ(logs.LogValuesColumnNames(), expected);
}

TEST_F(LogsExport, PositionsAndValuesReadBackBySqlite)
{
    ASSERT_TRUE(kvtest::haveProgram(QStringLiteral("sqlite3")));
    LogsExportAdd(logs, QStringLiteral("B;1"), 1000.125, 2000.5, 30,
                  {{QStringLiteral("GR"), {{0.5, 10}, {1.5, 11}}},
                   {QStringLiteral("Res"), {{0.5, 3.25}}},
                   {QStringLiteral("a;b"), {{2, 7}}}});
    // A later log without the third series, and its series compared to the first log's columns.
    LogsExportAdd(logs, QStringLiteral("B2"), 1100, 2100, 25, {{QStringLiteral("GR"), {{1, 20}}}});
    // The two logs hold five values altogether, so five rows are expected in Log_Values and two in
    // Positions.
    const QString db = logs.WriteNimboraDatabase(dir.filePath(QStringLiteral("out")));
    EXPECT_EQ(LogsExportSqlite(db, QStringLiteral("SELECT Log_Id, printf('%.2f', X), printf('%.2f', Y), "
                                                  "printf('%.2f', Elevation) FROM Positions ORDER BY rowid")),
              (QStringList{QStringLiteral("B;1|1000.13|2000.50|30.00"), QStringLiteral("B2|1100.00|2100.00|25.00")}));
    // Rows come log by log, then series by series, so depth 0.5 of B;1 appears twice, once for GR
    // and once for Res. A null column prints as nothing between the bars.
    EXPECT_EQ(
        LogsExportSqlite(db, QStringLiteral("SELECT Log_Id, Depth, GR, Res, \"a;b\" FROM Log_Values ORDER BY rowid")),
        (QStringList{QStringLiteral("B;1|0.5|10.0||"), QStringLiteral("B;1|1.5|11.0||"),
                     QStringLiteral("B;1|0.5||3.25|"), QStringLiteral("B;1|2.0|||7.0"),
                     QStringLiteral("B2|1.0|20.0||")}));
    // The file: every value on a line of its own, the separator in a name quoted.
    QStringList names, types;
    const QString file = dir.filePath(QStringLiteral("values.csv"));
    logs.WriteLogValuesCSV(file, names, types);
    EXPECT_EQ(names, (QStringList{"Log_Id", "Depth", "GR", "Res", "a;b"}));
    EXPECT_EQ(types, (QStringList{" VARCHAR(60)", " DOUBLE", " DOUBLE", " DOUBLE", " DOUBLE"}));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The header and the first two value lines are compared; the log name is quoted as well, since
    // it holds the separator.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split('\n').mid(0, 3),
              (QStringList{"Log_Id;Depth;GR;Res;\"a;b\"", "\"B;1\";0.50;10.00;;", "\"B;1\";1.50;11.00;;"}));
}

TEST_F(LogsExport, NoLogsSaysSoAndTheSavedCopyIsOffered)
{
    logs.ExportNimboraFile();
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("There are no logs within the scene extent to export")});
    LogsExportAdd(logs, QStringLiteral("B1"), 0, 0, 10, {{QStringLiteral("GR"), {{1, 2}}}});
    const QString target = dir.filePath(QStringLiteral("saved.sqlite"));
    QString title;
    const TFileNameHandler previousUi = SetFileNameUi([&](TFileNameQuestion &AQuestion) {
        title = AQuestion.Title;
        AQuestion.FileName = target;
        return true;
    });
    logs.ExportNimboraFile();
    SetFileNameUi(previousUi);
    EXPECT_EQ(title, QStringLiteral("Save Result Database"));
    ASSERT_TRUE(QFile::exists(target));
    if (kvtest::haveProgram(QStringLiteral("sqlite3")))
        EXPECT_EQ(LogsExportSqlite(target, QStringLiteral("SELECT COUNT(*) FROM Log_Values")), QStringList{"1"});
}

TEST_F(LogsExport, SavedCopyThatCannotBeWrittenAsksAgain)
{
    LogsExportAdd(logs, QStringLiteral("B1"), 0, 0, 10, {{QStringLiteral("GR"), {{1, 2}}}});
    // First a folder that does not exist, then a place that takes the copy.
    const QStringList targets{dir.filePath(QStringLiteral("no/such/folder/saved.sqlite")),
                              dir.filePath(QStringLiteral("saved.sqlite"))};
    int asked = 0;
    const TFileNameHandler previousUi = SetFileNameUi([&](TFileNameQuestion &AQuestion) {
        EXPECT_EQ(AQuestion.Title, QStringLiteral("Save Result Database"));
        // Once both targets are used up the question is declined, so an export that kept asking
        // would end here instead of looping or indexing past the list.
        if (asked >= targets.size())
            return false;
        AQuestion.FileName = targets[asked++];
        return true;
    });
    logs.ExportNimboraFile();
    SetFileNameUi(previousUi);
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(QFile::exists(targets[0]));
    EXPECT_TRUE(QFile::exists(targets[1]));
    // The failed copy gives one message and the successful one gives none.
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Could not save the database as ") + targets[0]});
}
