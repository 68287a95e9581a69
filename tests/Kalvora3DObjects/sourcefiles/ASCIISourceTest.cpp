// Text files as sources: layout guess, header columns, type narrowing, line
// records, part tables of at most 250 columns joined on the row number, and
// the converted database keyed by the file's path, size and time.
#include "SourceFilesFixture.h"
#include "kvSourceASCII.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QThread>

using kvtest::SourceFilesTest;

namespace {

// One header line and the settings it is split by. An empty separator means blanks and tabs, an
// empty comment means no comment sign, and interspersed says that line records stand between the
// rows.
struct HeaderCase
{
    const char *line;
    const char *sep;
    const char *comment;
    bool interspersed;
    QStringList expected;
};

} // namespace

TEST_F(SourceFilesTest, HeaderColumnNames)
{
    // Every name gets an underscore at its end, and signs such as ")" or "-" become one too:
    // "(depth)" gives depth__. Names that differ only in case would clash in the database, so X
    // and x become X_ and x__. An empty field gives no column, quoted words stay together, and
    // interspersed files get Line_ after the row number.
    const HeaderCase cases[] = {
        {"X Y Z x", "", "", false, {"Sort_Order_", "X_", "Y_", "Z_", "x__"}},
        {"(depth)\tDist-m", "", "", false, {"Sort_Order_", "depth__", "Dist_m_"}},
        {"a; b;;\"c d\"", ";", "", false, {"Sort_Order_", "a_", "b_", "c d__"}},
        {"/ X   Y", "", "/", true, {"Sort_Order_", "Line_", "X_", "Y_"}},
        {"'two words' z", "", "", false, {"Sort_Order_", "'two words'_", "z_"}},
    };
    for (const HeaderCase &c : cases) {
        const QString file = write("h.txt", QByteArray(c.line) + "\n1 2 3 4\n");
        const QStringList names = TKalvoraASCIIFileUtils::HeaderColumnNames(
            file, 1, QString::fromLatin1(c.comment), QString::fromLatin1(c.sep), c.interspersed, "Sort_Order_");
        EXPECT_EQ(names, c.expected) << c.line;
    }
    // The count is of the file's own columns.
    const QString file = write("c.txt", "X Y Z\n");
    int n = 0;
    // Interspersed is true, yet the result is 3 and not 5: neither the row number nor the line
    // column is counted.
    EXPECT_TRUE(TKalvoraASCIIFileUtils::GetHeaderLineCount(file, 1, "", "", true, n));
    EXPECT_EQ(n, 3);
    // A number beyond the end takes the last line; 0 gives none.
    const QString two = write("two.txt", "A B\nC D E\n");
    EXPECT_EQ(TKalvoraASCIIFileUtils::HeaderColumnNames(two, 9, "", "", false, "I").size(), 4);
    EXPECT_EQ(TKalvoraASCIIFileUtils::HeaderColumnNames(two, 0, "", "", false, "I"), QStringList{"I"});
}

// A column's type is found by passing each value in turn together with the type reached so far. It
// may only widen, from INTEGER to DOUBLE to VARCHAR(60) to VARCHAR(255).
TEST_F(SourceFilesTest, TypeNarrowing)
{
    struct Case
    {
        QStringList values;
        char dec;
        const char *type;
    };
    // These two lie on either side of the limit: 60 characters still fit the short text type, 61
    // need the long one.
    const QString s60(60, 'w'), s61(61, 'w');
    // INTEGER has 32 bits, so both of its limits stay whole numbers while 3000000000 becomes
    // DOUBLE. Only the given decimal sign counts: "2.5" is text where the comma is set, and a
    // thousands separator makes text as well. In the last case the later "1" does not narrow the
    // type again.
    const Case cases[] = {
        {{"1", "2"}, '.', " INTEGER"},
        {{"1", "2", "2.5"}, '.', " DOUBLE"},
        {{"1", "word"}, '.', " VARCHAR(60)"},
        {{"3000000000"}, '.', " DOUBLE"},
        {{"-2147483648", "2147483647"}, '.', " INTEGER"},
        {{"1e5", "-.5"}, '.', " DOUBLE"},
        {{"1,000.5"}, '.', " VARCHAR(60)"},
        {{"2,5"}, ',', " DOUBLE"},
        {{"2.5"}, ',', " VARCHAR(60)"},
        {{s60}, '.', " VARCHAR(60)"},
        {{s61, "1"}, '.', " VARCHAR(255)"},
    };
    for (const Case &c : cases) {
        // Starts with the narrowest type. The leading blank belongs to the type text, so it is
        // part of what is passed and compared.
        QString t = " INTEGER";
        for (const QString &v : c.values)
            t = TKalvoraASCIIFileUtils::NarrowType(t, v, QLatin1Char(c.dec));
        EXPECT_EQ(t, QString::fromLatin1(c.type)) << c.values.join('|').toStdString();
    }
}

TEST_F(SourceFilesTest, AnalyzeLinesGuessesTheLayout)
{
    const QString xyz = write("survey.xyz", "/ a\n/ b\n/ c\n/ d\n/ e\n/   X Y Z\n/=====\n1 2 3\n");
    int colLine = 0;
    // Set to values that the guess must replace, so that an output left untouched would fail the
    // checks.
    QString null, comment, sep = "?", dec = "?";
    bool inter = true;
    ASSERT_TRUE(TKalvoraASCIIFileUtils::AnalyzeLines(xyz, 500, colLine, null, comment, sep, dec, inter));
    EXPECT_EQ(colLine, 6);
    EXPECT_EQ(comment, "/");
    EXPECT_EQ(null, "*");
    EXPECT_EQ(sep, "");
    EXPECT_EQ(dec, ".");
    EXPECT_FALSE(inter);

    const QString csv = write("a.csv", "A;B\nLine 4\n1;2\n");
    ASSERT_TRUE(TKalvoraASCIIFileUtils::AnalyzeLines(csv, 500, colLine, null, comment, sep, dec, inter));
    EXPECT_EQ(sep, ";");
    EXPECT_TRUE(inter);
    EXPECT_EQ(colLine, 1);

    // Other extensions keep the caller's separators.
    const QString dat = write("a.dat", "A B\n");
    sep = "|";
    dec = ",";
    ASSERT_TRUE(TKalvoraASCIIFileUtils::AnalyzeLines(dat, 500, colLine, null, comment, sep, dec, inter));
    EXPECT_EQ(sep, "|");
    EXPECT_EQ(dec, ",");

    // Missing: false, silently; empty: the message.
    kvtest::TAnswers answers;
    EXPECT_FALSE(TKalvoraASCIIFileUtils::AnalyzeLines(path("none.xyz"), 5, colLine, null, comment, sep, dec, inter));
    EXPECT_TRUE(answers.Texts.isEmpty());
    const QString empty = write("empty.txt", "");
    EXPECT_FALSE(TKalvoraASCIIFileUtils::AnalyzeLines(empty, 5, colLine, null, comment, sep, dec, inter));
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts[0], QFileInfo(empty).absoluteFilePath() + " is missing or empty!");

    // The lines are appended to what the list already holds: "kept" plus two lines make three. The
    // limit of 2 leaves out "c", and the line of 2000 characters is cut to 1024.
    QStringList preview{"kept"};
    const QString longLine = write("long.txt", QByteArray(2000, 'x') + "\nb\nc\n");
    ASSERT_TRUE(TKalvoraASCIIFileUtils::ReadPreviewLines(longLine, preview, 2));
    ASSERT_EQ(preview.size(), 3);
    EXPECT_EQ(preview[1].size(), 1024);
    EXPECT_EQ(preview[2], "b");
}

namespace {

// Builds a source that is set up but still closed. Settings have to be complete before
// SetOpen(true), which is when the callers see the file converted. The defaults mean no null text,
// no line records and no comment sign.
std::unique_ptr<TekKvSourceASCII> makeSource(const QString &AFile, const QString &ASep, int AHeader,
                                             const QString &ANull = {}, bool AInter = false,
                                             const QString &AComment = {})
{
    auto s = std::make_unique<TekKvSourceASCII>();
    s->SetSource(AFile);
    auto &st = s->SourceASCIISettings();
    st.DataDelimiter = ASep;
    st.HeaderLineNumber = AHeader;
    st.Null = ANull;
    st.IsLineIntersperced = AInter;
    st.Comment = AComment;
    return s;
}

} // namespace

// Writes files just at, just above and well above the limit of one table, then reads them back
// through the source's own select, join and order texts, the way a caller would put a query
// together.
TEST_F(SourceFilesTest, WideFilesSplitIntoJoinedPartTables)
{
    struct Case
    {
        int columns;
        QStringList tables;
    };
    // The limit counts the file's own columns, without the row number: 250 fill one table, 251
    // need a second, and 600 make parts of 250, 250 and 100.
    const Case cases[] = {{250, {"Table1"}}, {251, {"Table1", "Table2"}}, {600, {"Table1", "Table2", "Table3"}}};
    for (const Case &c : cases) {
        // Each value tells its row and column, so a shifted or swapped one is noticed: row 2,
        // column 4 holds 2004.5. Every third column has a fraction, which mixes whole and decimal
        // columns in each part.
        QByteArray text;
        for (int k = 0; k < c.columns; ++k)
            text += (k ? " c" : "c") + QByteArray::number(k);
        text += '\n';
        for (int r = 0; r < 4; ++r) {
            for (int k = 0; k < c.columns; ++k)
                text += (k ? " " : "") + QByteArray::number(r * 1000 + k) + (k % 3 == 1 ? ".5" : "");
            text += '\n';
        }
        const QString file = write(QString("wide%1/data.txt").arg(c.columns), text);
        auto s = makeSource(file, "", 1);
        kvtest::TAnswers answers;
        s->SetOpen(true);
        ASSERT_TRUE(s->Open()) << answers.Texts.join('\n').toStdString();
        EXPECT_EQ(s->TableName(), c.tables.join(','));
        EXPECT_EQ(s->SelectSortOrder(), "Table1.Sort_Order_");
        // Selecting all fields is allowed for a single table only, since a star over joined parts
        // would bring Sort_Order_ once for each of them.
        EXPECT_EQ(s->SelectAllFieldsAllowed(), c.tables.size() == 1);
        QStringList joins;
        // Each part is tied to the next, so three tables give two conditions, Table1 with Table2
        // and Table2 with Table3. A single table gives an empty text, and no WHERE is written
        // below.
        for (int i = 0; i + 1 < c.tables.size(); ++i)
            joins << c.tables[i] + ".Sort_Order_ = " + c.tables[i + 1] + ".Sort_Order_";
        EXPECT_EQ(s->WhereJoin(), joins.join(" AND "));
        QStringList tables;
        s->GetTableNames(tables);
        // The parts are offered as one entry, with the names joined by commas as in the FROM
        // clause.
        EXPECT_EQ(tables, QStringList{c.tables.join(',')});
        // The one extra column is Sort_Order_, listed once although every part has its own.
        ASSERT_EQ(s->ColumNames().size(), c.columns + 1);
        EXPECT_EQ(s->ColumNames().last(), QString("c%1_").arg(c.columns - 1));

        // Joined back, every value equals the file's.
        QString sql = "SELECT " + s->ColumnSelectString() + " FROM " + s->TableName();
        if (!s->WhereJoin().isEmpty())
            sql += " WHERE " + s->WhereJoin();
        sql += " ORDER BY " + s->SelectSortOrder();
        const auto got = rows(s->DatabaseFileName(), sql);
        ASSERT_EQ(got.size(), 4u);
        for (int r = 0; r < 4; ++r) {
            // Row numbers start at 1 and fill the first result column, so the file's column k is
            // found at k + 1.
            EXPECT_EQ(got[r][0], QString::number(r + 1));
            for (int k = 0; k < c.columns; ++k)
                ASSERT_EQ(got[r][k + 1], QString::number(r * 1000 + k) + (k % 3 == 1 ? ".5" : ""))
                    << c.columns << " r" << r << " k" << k;
        }
        // The 251st column is in the second table.
        if (c.columns == 251) {
            const auto t2 = rows(s->DatabaseFileName(), "SELECT * FROM Table2");
            // The part holds its row number and one column. Column 250 leaves 1 when divided by 3,
            // hence the .5 in the first row.
            ASSERT_EQ(t2[0].size(), 2);
            EXPECT_EQ(t2[0][1], "250.5");
        }
        QStringList fields;
        s->GetFieldNames(fields, kv::fieldtypes::Numbers);
        EXPECT_EQ(fields.size(), c.columns + 1);
        s->SetOpen(false);
    }
}

TEST_F(SourceFilesTest, LineRecordsNullsSeparatorsAndLongValues)
{
    const QString longValue(60, 'L');
    const QByteArray text = "/ survey\n"
                            "X Y Name\n"
                            "1 2 a\n"
                            "Line 10010\n"
                            "3 * **\n"
                            "tie 7\n"
                            "5 6 "
                            + longValue.toLatin1() + "\n";
    const QString file = write("lines.xyz", text);
    auto s = makeSource(file, "", 2, "*", true, "/");
    s->SetOpen(true);
    ASSERT_TRUE(s->Open());
    EXPECT_EQ(s->ColumNames(), (QStringList{"Sort_Order_", "Line_", "X_", "Y_", "Name_"}));
    const auto got = rows(s->DatabaseFileName(), "SELECT * FROM Table1 ORDER BY Sort_Order_");
    ASSERT_EQ(got.size(), 3u);
    // A row before the first line record gets the line number 99999.
    EXPECT_EQ(got[0], (QStringList{"1", "99999", "1", "2", "a"}));
    EXPECT_EQ(got[1], (QStringList{"2", "10010", "3", "<null>", "**"}));
    EXPECT_EQ(got[2], (QStringList{"3", "7", "5", "6", longValue})); // 60 characters stay whole

    // With a separator an empty field is a value, blanks stay and quotes go.
    const QString csv = write("semi.csv", "A;B;C\n1;;3\n\"4\"; x;6\n");
    auto t = makeSource(csv, ";", 1);
    t->SetOpen(true);
    ASSERT_TRUE(t->Open());
    const auto got2 = rows(t->DatabaseFileName(), "SELECT * FROM Table1 ORDER BY Sort_Order_");
    ASSERT_EQ(got2.size(), 2u);
    // The empty field keeps its place as a null, so the 3 still lands in column C.
    EXPECT_EQ(got2[0], (QStringList{"1", "1", "<null>", "3"}));
    EXPECT_EQ(got2[1], (QStringList{"2", "4", " x", "6"}));

    // Without one, runs of blanks are one separator.
    const QString blanks = write("blanks.txt", "A B\n1  3\n");
    auto u = makeSource(blanks, "", 1);
    u->SetOpen(true);
    ASSERT_TRUE(u->Open());
    EXPECT_EQ(rows(u->DatabaseFileName(), "SELECT * FROM Table1")[0], (QStringList{"1", "1", "3"}));
}

// Each file fails in the conversion. The source has to stay closed, say why, and leave no database
// behind.
TEST_F(SourceFilesTest, BadFilesDoNotOpen)
{
    struct Case
    {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"A B\n1 2\n1 2 3\n", "There are 2 columns. But 3 data values are found in line 3. Make sure the number of "
                              "column names and data count match!"},
        {"A B\n1\n", "There are 2 columns. But 1 data values are found in line 2. Make sure the number of column "
                     "names and data count match!"},
        {"", " is missing or empty!"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString file = write(QString("bad%1.txt").arg(n++), c.text);
        auto s = makeSource(file, "", 1);
        kvtest::TAnswers answers;
        s->SetOpen(true);
        EXPECT_FALSE(s->Open());
        ASSERT_FALSE(answers.Texts.isEmpty());
        // Only the end is compared, because the text for an empty file starts with its path.
        EXPECT_TRUE(answers.Texts[0].endsWith(QString::fromLatin1(c.message))) << answers.Texts[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(s->DatabaseFileName()));
        // Nothing half-made stays behind.
        if (!s->DatabaseFileName().isEmpty())
            EXPECT_EQ(QDir(QFileInfo(s->DatabaseFileName()).absolutePath()).entryList(QDir::Files).size(), 0);
    }
}

TEST_F(SourceFilesTest, ConversionsAreKeyedByPathSizeAndTime)
{
    // Both files have the same name and the same size of 4 bytes and differ in their folder. The
    // converted files are both named data.mdb, so they must lie in different folders.
    const QString a = write("one/data.txt", "V\n1\n");
    const QString b = write("two/data.txt", "V\n2\n");
    auto sa = makeSource(a, "", 1);
    auto sb = makeSource(b, "", 1);
    sa->SetOpen(true);
    sb->SetOpen(true);
    ASSERT_TRUE(sa->Open() && sb->Open());
    EXPECT_NE(sa->DatabaseFileName(), sb->DatabaseFileName());
    EXPECT_EQ(QFileInfo(sa->DatabaseFileName()).fileName(), "data.mdb");
    EXPECT_EQ(rows(sb->DatabaseFileName(), "SELECT V_ FROM Table1")[0][0], "2");

    // A second source of the same file connects without converting again and
    // still knows the columns.
    const QString db = sa->DatabaseFileName();
    // An unchanged file time is the sign that opening the second source did not write the database
    // again.
    const QDateTime made = QFileInfo(db).lastModified();
    auto again = makeSource(a, "", 1);
    again->SetOpen(true);
    ASSERT_TRUE(again->Open());
    EXPECT_EQ(QFileInfo(db).lastModified(), made);
    EXPECT_EQ(again->ColumNames(), (QStringList{"Sort_Order_", "V_"}));
    EXPECT_EQ(again->TableName(), "Table1");

    // A changed file is converted again; the old conversion goes.
    sa->SetOpen(false);
    // Both sources are closed before the file changes, so neither still holds the old database
    // when it is to be removed.
    again->SetOpen(false);
    // The new content has 6 bytes instead of 4, so the key changes even where two writes fall into
    // the same tick of the file time.
    write("one/data.txt", "V\n1\n3\n");
    auto changed = makeSource(a, "", 1);
    changed->SetOpen(true);
    ASSERT_TRUE(changed->Open());
    EXPECT_NE(changed->DatabaseFileName(), db);
    EXPECT_FALSE(QFileInfo::exists(db));
    EXPECT_EQ(rows(changed->DatabaseFileName(), "SELECT COUNT(*) FROM Table1")[0][0], "2");
}

TEST_F(SourceFilesTest, SettingsInTheProject)
{
    TekKvSourceASCII s;
    s.SetSource(path("x.txt"));
    // A reference into the source, so the changes below take effect in s without being set back.
    auto &st = s.SourceASCIISettings();
    EXPECT_FALSE(st.HasValues());
    st.InitializeForXYZ();
    EXPECT_TRUE(st.HasValues());
    EXPECT_EQ(st.HeaderLineNumber, 6);
    EXPECT_TRUE(st.IsLineIntersperced);
    st.DBPwd = "s3cret-pw";
    QDomDocument doc;
    QDomElement node = doc.createElement("Source");
    doc.appendChild(node);
    s.SaveXML(doc, node);
    const QString xml = doc.toString();
    // The password must not stand readable in the project text, yet the loaded source below has to
    // return it unchanged.
    EXPECT_FALSE(xml.contains("s3cret-pw"));
    EXPECT_TRUE(xml.contains("<FHeaderLineNumber>6</FHeaderLineNumber>"));
    // A second object is loaded, so every value checked on it must have come from the node.
    TekKvSourceASCII back;
    back.LoadXML(doc, node, '.');
    const auto &b = back.SourceASCIISettings();
    EXPECT_EQ(b.DBPwd, "s3cret-pw");
    EXPECT_EQ(b.Comment, "/");
    EXPECT_EQ(b.Null, "*");
    EXPECT_TRUE(b.IsLineIntersperced);
    EXPECT_EQ(b.HeaderLineNumber, 6);
    // A clear password of an older project is still read.
    QDomDocument old;
    QDomElement on = old.createElement("Source");
    QDomElement pw = old.createElement("FDBPwd");
    pw.appendChild(old.createTextNode("plain"));
    on.appendChild(pw);
    TekKvSourceASCII o;
    o.LoadXML(old, on, '.');
    EXPECT_EQ(o.SourceASCIISettings().DBPwd, "plain");
    // Clearing the values resets the settings: the header line becomes -1, not 0, and the texts
    // become empty.
    st.SetHasValues(false);
    EXPECT_EQ(st.HeaderLineNumber, -1);
    EXPECT_TRUE(st.DecimalDelimiter.isEmpty());
}

// A file that is no database is given to the real converter, which has to fail; that failure must
// reach the user as one message and leave the source closed.
TEST_F(SourceFilesTest, GdbConverterFailureKeepsTheSourceClosed)
{
    const QString gdb = write("db.gdb", "not readable here");
    const QString conv = QString(KV_BIN_DIR) + "/gdbtoxyz";
    // Without the program the open would fail for another reason than the one tested here.
    if (!QFileInfo(conv).isExecutable())
        GTEST_SKIP() << "gdbtoxyz not built";
    // The path is static and shared by all sources, so it is set only after the skip above and
    // emptied again at the end of the test.
    TekKvSourceASCII::SetGdbConverter(conv);
    auto s = makeSource(gdb, "", 6);
    s->SetSourceSubType(TekKvSourceSubType::sstTmpDB_GDB);
    s->SourceASCIISettings().DBPwd = "pw";
    kvtest::TAnswers answers;
    s->SetOpen(true);
    EXPECT_FALSE(s->Open());
    ASSERT_EQ(answers.Texts.size(), 1);
    // Only the opening of the message is checked, not the text that may follow it.
    EXPECT_TRUE(answers.Texts[0].startsWith("Error on reading Geosoft .gdb file."));
    TekKvSourceASCII::SetGdbConverter({});
}
