// A CSV source reads its folder: every delimited file in it is a table.
#include "TestUtils.h"
#include "kvFormatSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"

#include <QDir>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CsvFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        kvtest::writeFile(dir.filePath("wells.csv"), "ID;X\n1;10.5\n2;11\n3;12\n");
        // Own format in schema.ini: "|" and a decimal comma.
        kvtest::writeFile(dir.filePath("levels.txt"), "ID|L\n1|1,5\n3|2,25\n");
        // Any extension once schema.ini describes the file.
        kvtest::writeFile(dir.filePath("other.dat"), "A\tB\nx\t1\ny\t2\n");
        kvtest::writeFile(dir.filePath("UPPER.CSV"), "K;V\n7;8\n");
        kvtest::writeFile(dir.filePath("notes.md"), "not a table\n");
        kvtest::writeFile(dir.filePath("schema.ini"), "[levels.txt]\nFormat=Delimited(|)\nDecimalSymbol=,\n"
                                                      "[other.dat]\nFormat=TabDelimited\n"
                                                      "[gone.csv]\nFormat=Delimited(;)\n");
        source.SetSource(dir.filePath("wells.csv"));
    }

    double scalar(const QString &ASQL)
    {
        auto q = source.GetQuery();
        EXPECT_NE(q, nullptr);
        if (!q)
            return -1;
        q->SQL() << ASQL;
        q->Open();
        return q->AsFloat(0);
    }

    QTemporaryDir dir;
    TekKvSourceCSV source;
};

TEST_F(CsvFolder, ListsTheDelimitedFilesOfItsFolder)
{
    const QStringList expected{"levels.txt", "other.dat", "UPPER.CSV", "wells.csv"};
    EXPECT_EQ(kv::sources::CsvFolderTables(dir.path()), expected);
    QStringList tables;
    source.GetTableNames(tables);
    tables.sort(Qt::CaseInsensitive);
    EXPECT_EQ(tables, expected);
    EXPECT_FALSE(source.GetOpen()) << "listing opened the source and left it open";
    EXPECT_TRUE(source.TableExists("LEVELS.TXT"));
    EXPECT_TRUE(source.TableExists("upper.csv"));
    for (const char *no : {"notes.md", "schema.ini", "gone.csv", "wells"})
        EXPECT_FALSE(source.TableExists(no)) << no;
    EXPECT_EQ(source.CheckedTableName(" Levels.Txt "), "levels.txt");
}

TEST_F(CsvFolder, ReadsEveryFileWithItsOwnFormatWhenFirstNamed)
{
    source.SetOpen(true);
    ASSERT_TRUE(source.GetOpen());
    EXPECT_EQ(source.Connection()->Database().tables(), QStringList{"wells.csv"})
        << "other files are read only when named";

    // Decimal comma and "|" from the file's section.
    EXPECT_DOUBLE_EQ(scalar("SELECT SUM(L) FROM [levels.txt]"), 3.75);
    // Tab-delimited, named in another letter case.
    EXPECT_DOUBLE_EQ(scalar("SELECT SUM(B) FROM [Other.DAT]"), 3);
    // A file without a section: ";".
    EXPECT_DOUBLE_EQ(scalar("SELECT TOP 1 V FROM [UPPER.CSV]"), 8);
    // Two files in one statement.
    auto q = source.GetQuery();
    q->SQL() << "SELECT w.ID, w.X, l.L FROM [wells.csv] w"
             << "INNER JOIN [levels.txt] l ON l.ID = w.ID ORDER BY w.ID";
    q->Open();
    ASSERT_EQ(q->RecordCount(), 2);
    q->Last();
    EXPECT_EQ(q->AsInteger("ID"), 3);
    EXPECT_DOUBLE_EQ(q->AsFloat("X"), 12);
    EXPECT_DOUBLE_EQ(q->AsFloat("L"), 2.25);
    // The catalogue answers for a file before any statement named it.
    source.SetOpen(false);
    source.SetOpen(true);
    EXPECT_EQ(source.Connection()->GetFieldNames("other.dat"), QStringList({"A", "B"}));
    // The read-only connection of project-file WHERE texts reads them too.
    auto ro = source.GetReadOnlyQuery();
    ASSERT_NE(ro, nullptr);
    ro->SQL() << "SELECT COUNT(*) FROM [levels.txt] WHERE L > 2";
    ro->Open();
    EXPECT_EQ(ro->AsInteger(0), 1);
}

TEST_F(CsvFolder, UnknownAndUnreadableFilesFailTheStatementOnly)
{
    kvtest::writeFile(dir.filePath("bad.txt"), "N\n1\n2\nabc\n");
    kvtest::writeFile(dir.filePath("schema.ini"), "[bad.txt]\nFormat=Delimited(;)\nMaxScanRows=1\n");
    source.SetOpen(true);
    for (const char *sql :
         {"SELECT * FROM [nothere.csv]", "SELECT * FROM [notes.md]", "SELECT SUM(N) FROM [bad.txt]"}) {
        auto q = source.GetQuery();
        q->SQL() << sql;
        EXPECT_THROW(q->Open(), kv::EKvError) << sql;
    }
    // A failed file leaves no half-made table behind, and the connection works on.
    EXPECT_FALSE(source.Connection()->Database().tables().contains("bad.txt"));
    EXPECT_DOUBLE_EQ(scalar("SELECT SUM(X) FROM [wells.csv]"), 33.5);
}

} // namespace
