// GeoSoft XYZ, ERT XYZ and DXF sources: the converted tables equal the
// files, line records label rows once, types come from every row, and a
// second open of the same file does not convert again.
#include "SourceFilesFixture.h"
#include "TestUtils.h"
#include "kvSourceGeoSoft.h"

#include <QFileInfo>
#include <QThread>

using kvtest::SourceFilesTest;

namespace {

// Sets the source up without converting anything, which waits for SetOpen. The check of the file
// name does run here, so a name with a dash gives its warning before the source is opened.
std::unique_ptr<TekKvSourceGeoSoft> geoSoft(const QString &AFile, TekKvSourceSubType ASubType)
{
    auto s = std::make_unique<TekKvSourceGeoSoft>();
    s->SetSourceSubType(ASubType);
    s->SetSource(AFile);
    return s;
}

} // namespace

// Each text is written to a file of its own and opened, and the result is checked in three places:
// the source's header list, the column names of the table and its rows.
TEST_F(SourceFilesTest, GeoSoftLineData)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QStringList columns;
        // The expected rows as text, with a database null written as "<null>".
        std::vector<QStringList> rows;
    };
    // The column names come from the comment line just above "/=" and get an underscore at the
    // end. Other characters turn into underscores: "(depth)" becomes "_" + "depth" + "_" + "_",
    // and "Dist-m" becomes "Dist_m_". A "*" is read as null and quotes around a text are dropped.
    // MODEL_INDEX counts from 0 and runs on over line records, whose word "Line" may be in upper
    // or lower case.
    const Case cases[] = {
        {"plain",
         "/ comment\n/ X Y Z\n/=====\n1 2 3\n4.5 * 6\n",
         {"MODEL_INDEX", "X_", "Y_", "Z_"},
         {{"0", "1", "2", "3"}, {"1", "4.5", "<null>", "6"}}},
        // Each row once, even where a new line record follows data.
        {"lines",
         "/ X Y\n/==\nLine 100\n1 2\n3 4\nline 200\n5 6\n",
         {"MODEL_INDEX", "LINE", "X_", "Y_"},
         {{"0", "100", "1", "2"}, {"1", "100", "3", "4"}, {"2", "200", "5", "6"}}},
        // One data row is enough.
        {"one", "/ X Y\n/==\n7 8\n", {"MODEL_INDEX", "X_", "Y_"}, {{"0", "7", "8"}}},
        // Types come from every row: text in the third row makes the column text.
        {"types",
         "/ A B\n/==\n1 2\n3 4\n'five' 6\n",
         {"MODEL_INDEX", "A_", "B_"},
         {{"0", "1", "2"}, {"1", "3", "4"}, {"2", "five", "6"}}},
        // The last "/=" pair counts; names keep a leading underscore.
        {"pairs",
         "/ P Q\n/==\n/ (depth) Dist-m\n/==\n1 2\n",
         {"MODEL_INDEX", "_depth__", "Dist_m_"},
         {{"0", "1", "2"}}},
    };
    for (const Case &c : cases) {
        const QString file = write(QString("%1.xyz").arg(c.name), c.text);
        auto s = geoSoft(file, TekKvSourceSubType::sstGeoSoft_RawData);
        kvtest::TAnswers answers;
        s->SetOpen(true);
        ASSERT_TRUE(s->Open()) << c.name << answers.Texts.join('\n').toStdString();
        EXPECT_EQ(s->HeaderSL(), c.columns) << c.name;
        // A connection of the test's own, so that the columns are those really in the database and
        // not the source's account of them.
        TSqlConnection db;
        db.SetDatabaseName(s->DBFileName());
        db.Open();
        EXPECT_EQ(db.GetFieldNames("Table1"), c.columns) << c.name;
        // The first column is MODEL_INDEX, so the rows come back in file order.
        const auto got = rows(s->DBFileName(), "SELECT * FROM Table1 ORDER BY 1");
        EXPECT_EQ(got, c.rows) << c.name;
        s->SetOpen(false);
    }
}

// The first part shows that a failed open leaves nothing behind, and the last that a finished
// conversion is taken up again. The two belong together, since an unfinished file left on disk
// could later be taken for a good one.
TEST_F(SourceFilesTest, GeoSoftFailuresAndReuse)
{
    kvtest::TAnswers answers;
    auto empty = geoSoft(write("empty.xyz", ""), TekKvSourceSubType::sstGeoSoft_RawData);
    empty->SetOpen(true);
    EXPECT_FALSE(empty->Open());
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts[0], "Nothing to read!");

    // Two columns, but three values in the second data row.
    auto bad = geoSoft(write("bad.xyz", "/ X Y\n/==\n1 2\n1 2 3\n"), TekKvSourceSubType::sstGeoSoft_RawData);
    bad->SetOpen(true);
    EXPECT_FALSE(bad->Open());
    // `answers` still holds the message of the empty file, so the newest one is looked at. Its end
    // carries details that are not compared.
    EXPECT_TRUE(answers.Texts.last().startsWith("Cannot read datasection of file! "));
    EXPECT_FALSE(QFileInfo::exists(bad->DBFileName()));
    // The intermediate CSV lies in the folder of the database and has to go as well when the
    // conversion fails.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(bad->DBFileName()).absolutePath() + "/tmp.csv"));

    // Subtypes that are not converted never open.
    auto other = geoSoft(write("ok.xyz", "/ X\n/=\n1\n"), TekKvSourceSubType::sstNone);
    // The text itself could be read. It is the subtype that keeps the source closed.
    other->SetOpen(true);
    EXPECT_FALSE(other->Open());

    // A hyphen in the name warns; the file is still used.
    answers.Texts.clear();
    const QString dashed = write("my-survey.xyz", "/ X\n/=\n1\n");
    auto d = geoSoft(dashed, TekKvSourceSubType::sstGeoSoft_RawData);
    // One message already, before SetOpen, so the warning comes from setting up the source.
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].startsWith("GeoSoft XYZ filename can not contain dash (\"-\") and space (\" \")\n"));
    // The name is used as it was given, with the dash left in.
    EXPECT_EQ(d->Source(), dashed);
    d->SetOpen(true);
    EXPECT_TRUE(d->Open());

    // A second source of the file connects to the same conversion.
    const QDateTime made = QFileInfo(d->DBFileName()).lastModified();
    auto again = geoSoft(dashed, TekKvSourceSubType::sstGeoSoft_RawData);
    again->SetOpen(true);
    EXPECT_TRUE(again->Open());
    // Both sources arrive at the same database file, and its unchanged time shows that it was not
    // written again.
    EXPECT_EQ(QFileInfo(again->DBFileName()).lastModified(), made);
    // The header list has to be filled on this path too, although no conversion ran to produce it.
    EXPECT_EQ(again->HeaderSL(), (QStringList{"MODEL_INDEX", "X_"}));
}

// Layers take their well either from a Line column or from line records, and both must give the
// same table. LAYER_INDEX starts at 1 and begins again with each well: A has 1 and 2, then B has
// 1. This differs from MODEL_INDEX of the raw data, which starts at 0 and runs through.
TEST_F(SourceFilesTest, GeoSoftWellLayers)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        std::vector<QStringList> rows;
    };
    const Case cases[] = {
        {"column",
         "/ Line Top Bottom\n/==\nA 0 5\nA 5 9\nB 0 3\n",
         {{"1", "A", "0", "5"}, {"2", "A", "5", "9"}, {"1", "B", "0", "3"}}},
        {"records",
         "/ Top Bottom\n/==\nLine W1\n0 5\n5 *\nLINE W2\n0 3\n",
         {{"1", "W1", "0", "5"}, {"2", "W1", "5", "<null>"}, {"1", "W2", "0", "3"}}},
    };
    for (const Case &c : cases) {
        auto s = geoSoft(write(QString("%1.xyz").arg(c.name), c.text), TekKvSourceSubType::sstGeoSoft_WellLayers);
        kvtest::TAnswers answers;
        s->SetOpen(true);
        ASSERT_TRUE(s->Open()) << c.name << answers.Texts.join('\n').toStdString();
        EXPECT_EQ(s->HeaderSL().first(), "LAYER_INDEX");
        // Sorted by rowid, the order of insertion, because LAYER_INDEX repeats from well to well
        // and cannot order the rows.
        EXPECT_EQ(rows(s->DBFileName(), "SELECT * FROM Table1 ORDER BY rowid"), c.rows) << c.name;
    }
    kvtest::TAnswers answers;
    // Neither a Line column nor a line record, so the layers belong to no well and the file is
    // refused.
    auto none = geoSoft(write("noline.xyz", "/ Top Bottom\n/==\n0 5\n"), TekKvSourceSubType::sstGeoSoft_WellLayers);
    none->SetOpen(true);
    EXPECT_FALSE(none->Open());
    EXPECT_EQ(answers.Texts, QStringList{"Line Info is missing in file"});
}

TEST_F(SourceFilesTest, ERTXYZ)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        QStringList columns;
        std::vector<QStringList> rows;
    };
    // The names come from the last comment line before the data, so "/ header text" is passed
    // over. Blanks and tabs both separate values, and quotes around a name are dropped. Num is
    // added in front and counts from 1, and the names get no underscore here, unlike the GeoSoft
    // ones. In "attached" the row of nines follows "/ end" and is not read, which leaves one row.
    const Case cases[] = {
        {"spaced",
         "/ header text\n/ X Z Rho\n10 -1.5 120.25\n20\t-3 99\n",
         {"Num", "X", "Z", "Rho"},
         {{"1", "10", "-1.5", "120.25"}, {"2", "20", "-3", "99"}}},
        // A name written right after the slash is kept; a later comment ends the data.
        {"attached", "/X \"Z\" Rho\n1 2 3\n/ end\n9 9 9\n", {"Num", "X", "Z", "Rho"}, {{"1", "1", "2", "3"}}},
    };
    for (const Case &c : cases) {
        TekKvSourceERTXYZ s;
        s.SetSource(write(QString("%1.xyz").arg(c.name), c.text));
        kvtest::TAnswers answers;
        s.SetOpen(true);
        ASSERT_TRUE(s.Open()) << c.name << answers.Texts.join('\n').toStdString();
        TSqlConnection db;
        db.SetDatabaseName(s.DBFileName());
        db.Open();
        EXPECT_EQ(db.GetFieldNames("Table1"), c.columns);
        EXPECT_EQ(rows(s.DBFileName(), "SELECT * FROM Table1 ORDER BY Num"), c.rows) << c.name;
    }
    struct Bad
    {
        const char *text;
        const char *message;
    };
    // In turn: an empty file, data without a line of names, an empty line between data rows, and
    // three values for two names.
    const Bad bad[] = {
        {"", " is missing or empty!"},
        {"1 2 3\n", "Unable to read source with the chosen source settings. Error reported :\n"},
        {"/ X Y\n1 2\n\n3 4\n", "Unable to read source with the chosen source settings. Error reported :\n"},
        {"/ X Y\n1 2 3\n", "Unable to read source with the chosen source settings. Error reported :\n"}};
    int n = 0;
    for (const Bad &b : bad) {
        TekKvSourceERTXYZ s;
        // The counter gives each case its own file name, bad0 to bad3, so no case meets what
        // another has left.
        s.SetSource(write(QString("bad%1.xyz").arg(n++), b.text));
        kvtest::TAnswers answers;
        s.SetOpen(true);
        EXPECT_FALSE(s.Open());
        ASSERT_EQ(answers.Texts.size(), 1) << b.text;
        // Looks for the text anywhere in the message, since the one for an empty file has other
        // text in front of it.
        EXPECT_TRUE(answers.Texts[0].contains(QString::fromLatin1(b.message))) << answers.Texts[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(s.DBFileName()));
    }
    // The editor only offers to change a missing path, and answers False.
    TekKvSourceERTXYZ missing;
    missing.SetSource(path("gone.xyz"));
    kvtest::TAnswers answers(TModalResult::mrYes);
    // The prepared answers are Yes to the question and this path for the file dialog. The path is
    // taken over even though the editor answers False, so its result does not tell whether the
    // source has changed.
    answers.SetFileName(path("other.xyz"));
    EXPECT_FALSE(missing.ShowEditor());
    EXPECT_EQ(missing.Source(), path("other.xyz"));
}

TEST_F(SourceFilesTest, DXFThroughTheMeshConverter)
{
    const QString conv = kvtest::binDir() + "/meshconv";
    if (!QFileInfo(conv).isExecutable())
        GTEST_SKIP() << "meshconv not built";
    // Set on the class, so it holds for all DXF sources made from here on. That is why the test
    // clears it again at its end.
    TekKvSourceDXF::SetMeshConverter(conv);
    const QString real = kvtest::sharedTestDataDir() + "/real/dxf/shafts_small.dxf";
    ASSERT_TRUE(QFileInfo::exists(real));
    // The sources work on a copy in the test's own folder and not on the shared drawing.
    QFile::copy(real, path("shafts_small.dxf"));
    TekKvSourceDXF s;
    s.SetSource(path("shafts_small.dxf"));
    s.SetOpen(true);
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(QFileInfo(s.OBJFileName()).fileName(), "shafts_small.obj");
    // Counts the face lines of the OBJ file. The blank in "f " keeps other words that start with f
    // out, and each comparison adds 0 or 1.
    int faces = 0;
    for (const QByteArray &l : kvtest::readFile(s.OBJFileName()).split('\n'))
        faces += l.startsWith("f ");
    // The independent reader counts the drawing's 3DFACE entities.
    QString out;
    const int rc = kvtest::runProgram(
        "/usr/bin/python3",
        {"-c", "import ezdxf,sys; print(len(ezdxf.readfile(sys.argv[1]).modelspace().query('3DFACE')))", real}, &out);
    // Without ezdxf the script fails and the exact comparison is left out. The check for at least
    // one face still holds then. Equal counts mean that the converter writes one face per 3DFACE
    // and does not split four-cornered ones.
    if (rc == 0)
        EXPECT_EQ(faces, out.trimmed().toInt());
    EXPECT_GT(faces, 0);
    // A second source of the file uses the mesh made; a broken file does not open.
    const QDateTime made = QFileInfo(s.OBJFileName()).lastModified();
    TekKvSourceDXF again;
    again.SetSource(path("shafts_small.dxf"));
    again.SetOpen(true);
    EXPECT_TRUE(again.Open());
    // The same OBJ file with an unchanged time: the converter has not written it again.
    EXPECT_EQ(QFileInfo(again.OBJFileName()).lastModified(), made);
    TekKvSourceDXF broken;
    broken.SetSource(write("broken.dxf", "not a drawing"));
    broken.SetOpen(true);
    EXPECT_FALSE(broken.Open());
    // A failed conversion must not leave a mesh, as the next source of the file would use the one
    // it finds.
    EXPECT_FALSE(QFileInfo::exists(broken.OBJFileName()));
    TekKvSourceDXF::SetMeshConverter({});
}
