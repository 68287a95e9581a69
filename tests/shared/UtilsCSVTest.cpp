// CSV files as tables for the program: file-name checks, schema.ini entries,
// required columns, coordinates, and writing data sets as delimited text
// (quoting, decimal separator, records that cannot be converted).
#include "qmUtils.h"

#include "TestUtils.h"
#include "dataset/kvClientDataSet.h"
#include "dataset/kvCsvDataSet.h"
#include "kvAnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Collects the messages shown while it lives.
class CsvMessageCatcher
{
public:
    // SetMessageDlgHandler hands back the handler that was in place, and FOld keeps it for the
    // destructor. The lambda holds the address of this object, so the catcher has to stay where it
    // was built for as long as it is installed. Answering mrOk at once lets a test run on without
    // a dialog waiting for a click.
    CsvMessageCatcher()
    {
        FOld = SetMessageDlgHandler([this](const QString &text, TMsgDlgType type, TMsgDlgButtons) {
            Messages << text;
            Types.push_back(type);
            return TModalResult::mrOk;
        });
    }
    // Without this step the program would keep a handler that points to a destroyed catcher.
    ~CsvMessageCatcher() { SetMessageDlgHandler(FOld); }
    QStringList Messages;
    // Filled in step with Messages: entry i here is the kind of the message at index i there.
    std::vector<TMsgDlgType> Types;

private:
    TMessageDlgHandler FOld;
};

// The file is closed when f goes out of scope, so its bytes are on disk before the caller uses the
// returned path. Opening for writing empties an existing file, so a second call with the same name
// replaces the content.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

const TFieldTypeSet kIntegers = kv::fieldtypes::Integers;
const TFieldTypeSet kTexts{TFieldType::ftString, TFieldType::ftWideString};
// Integer is accepted as well, so a required number column may hold whole numbers, like Z with 2
// and 3 in the required-columns test.
const TFieldTypeSet kFloats{TFieldType::ftFloat, TFieldType::ftInteger};

} // namespace

TEST(UtilsCSVTest, FileNamesAreChecked)
{
    QTemporaryDir dir;
    CsvMessageCatcher m;
    const QString spaced = writeFile(dir, "my data.csv", "A\n1\n");
    // The blank in "my data.csv" is enough to refuse the name, although the file exists.
    EXPECT_FALSE(CheckCSVFileName(spaced));
    ASSERT_EQ(m.Messages.size(), 1);
    EXPECT_EQ(m.Messages[0], "Filename can not contain dash (\"-\") or space (\" \") or plus (\"+\")\r" + spaced);
    EXPECT_EQ(m.Types[0], TMsgDlgType::mtError);
    // The upper-case extension is still treated as csv or text, so this name reaches the existence
    // test and gives the second message.
    EXPECT_FALSE(CheckCSVFileName(dir.filePath("none.TXT")));
    EXPECT_EQ(m.Messages[1], "File does not exist: " + dir.filePath("none.TXT"));
    // With .dat neither the blank nor the missing file matters: the result is true and no message
    // is added.
    EXPECT_TRUE(CheckCSVFileName(dir.filePath("my data.dat"))); // not checked
    std::unique_ptr<TDataSet> q;
    // The same name check runs inside the open call and gives the third message; q stays null.
    EXPECT_FALSE(OpenCSVFileQuery(spaced, ';', '.', q));
    EXPECT_EQ(q, nullptr);
    EXPECT_FALSE(OpenCSVFileQuery(dir.filePath("missing.dat"), ';', '.', q)); // fails in the reader
    // Two messages come from the direct checks and two from the failed open calls.
    EXPECT_EQ(m.Messages.size(), 4);
}

TEST(UtilsCSVTest, SchemaIniIsWrittenAndKept)
{
    QTemporaryDir dir;
    CsvMessageCatcher m;
    const QString path = writeFile(dir, "data.csv", "X;Y\r\n1,5;2\r\n");
    // A section for another file is already there, and it must survive when the entry for data.csv
    // is added.
    writeFile(dir, "schema.ini", "[other.csv]\r\nFormat=TabDelimited\r\n");
    std::unique_ptr<TDataSet> q;
    ASSERT_TRUE(OpenCSVFileQuery(path, ';', ',', q));
    // The cell is "1,5", so 1.5 comes out only if the comma was taken as decimal separator.
    EXPECT_DOUBLE_EQ(q->AsFloat("X"), 1.5);
    const QString ini = dir.filePath("schema.ini");
    EXPECT_EQ(kv::iniSectionValue(ini, "data.csv", "Format"), "Delimited(;)");
    EXPECT_EQ(kv::iniSectionValue(ini, "data.csv", "DecimalSymbol"), ",");
    EXPECT_EQ(kv::iniSectionValue(ini, "other.csv", "Format"), "TabDelimited");
    // Null characters keep what is there.
    ASSERT_TRUE(OpenCSVFileQuery(path, QChar(), QChar(), q));
    EXPECT_EQ(kv::iniSectionValue(ini, "data.csv", "Format"), "Delimited(;)");
    EXPECT_EQ(kv::iniSectionValue(ini, "data.csv", "DecimalSymbol"), ",");
    // The call passed no separators, so 1.5 shows that the entries stored by the first call were
    // used for reading.
    EXPECT_DOUBLE_EQ(q->AsFloat("X"), 1.5);
    EXPECT_TRUE(m.Messages.isEmpty());
}

TEST(UtilsCSVTest, RequiredColumnsByNameAndType)
{
    QTemporaryDir dir;
    // Opening a csv file can write to the schema.ini beside it, so the test works on copies and
    // leaves the shared test data alone.
    for (const char *f : {"symbols.csv", "schema.ini"})
        QFile::copy(kvtest::dataDir() + "/csv/" + f, dir.filePath(f));
    CsvMessageCatcher m;
    TqmFieldDefs symbolCols;
    // The second argument is the type that a message names; the third is the set of types that are
    // accepted for the column.
    symbolCols.AddNew("Code", TFieldType::ftString, kTexts);
    symbolCols.AddNew("Text", TFieldType::ftString, kTexts);
    symbolCols.AddNew("Red", TFieldType::ftInteger, kIntegers);
    symbolCols.AddNew("Green", TFieldType::ftInteger, kIntegers);
    symbolCols.AddNew("Blue", TFieldType::ftInteger, kIntegers);
    std::unique_ptr<TDataSet> q;
    ASSERT_TRUE(OpenCSVFileQuery(dir.filePath("symbols.csv"), ';', ',', q, &symbolCols));
    // The column was required as "Code" and is read here as "code", so the lookup does not depend
    // on case throughout.
    EXPECT_EQ(q->AsString("code"), "ml");
    EXPECT_EQ(GetDataSetRecordCount(q.get()), 3);

    // X is text in this file (one cell is no number) and Y is absent.
    const QString path = writeFile(dir, "pts.csv", "X;Z\r\n1;2\r\nn/a;3\r\n");
    TqmFieldDefs xy;
    xy.AddNew("X", TFieldType::ftFloat, kFloats);
    xy.AddNew("Y", TFieldType::ftFloat, kFloats);
    xy.AddNew("Z", TFieldType::ftFloat, kFloats);
    // X fails by its type and Y by its absence, while Z passes. The message therefore lists two
    // columns, in the order in which they were added.
    EXPECT_FALSE(OpenCSVFileQuery(path, ';', '.', q, &xy));
    // q still held the symbols table before this call; a failed open clears it instead of leaving
    // the old data set.
    EXPECT_EQ(q, nullptr);
    ASSERT_EQ(m.Messages.size(), 1);
    EXPECT_EQ(m.Messages[0], "Required fields not found in csv file: " + path
                                 + "\r\r\"X\" of type Float (floating point value)"
                                   "\r\"Y\" of type Float (floating point value)");
    EXPECT_EQ(m.Types[0], TMsgDlgType::mtInformation);
}

TEST(UtilsCSVTest, FieldNamesByType)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, "cols.csv", "ID;Name;X;When\r\n1;a;1.5;2024-01-02\r\n");
    QStringList numbers, texts;
    // Each list is paired with the type set that follows it. ID and X count as numbers and Name as
    // text, while When is a date and lands in neither list.
    ASSERT_TRUE(GetCSVFieldNames(path, ';', '.', numbers, kv::fieldtypes::Numbers, texts, kTexts));
    EXPECT_EQ(numbers, QStringList({"ID", "X"}));
    EXPECT_EQ(texts, QStringList({"Name"}));
    QStringList all{"keep"};
    ASSERT_TRUE(GetCSVFieldNames(path, ';', '.', all, kv::fieldtypes::DateTimes));
    // Names are appended, so the caller's "keep" stays in front.
    EXPECT_EQ(all, QStringList({"keep", "When"}));
    CsvMessageCatcher m;
    EXPECT_FALSE(GetCSVFieldNames(dir.filePath("nope.csv"), ';', '.', all, kTexts));
}

TEST(UtilsCSVTest, ReadCoordsSkipsRowsWithoutXYAndDefaultsStdDev)
{
    QTemporaryDir dir;
    const QString path =
        writeFile(dir, "xyz.csv", "x;y;z;zstd;id\r\n1,5;2;3;0,25;A\r\n4;;5;1;B\r\n6;7;;;C\r\n8;9;10;2;\r\n");
    TqmCoords coords;
    ASSERT_TRUE(ReadCSVCoords(path, ';', ',', "X", "Y", "Z", "", "ZSTD", "ID", &coords));
    // Row B has no y and is dropped, which leaves A, C and the row without an id. Index 1 is
    // therefore row C.
    ASSERT_EQ(coords.Count(), 3);
    EXPECT_DOUBLE_EQ(coords[0]->Easting(), 1.5);
    EXPECT_DOUBLE_EQ(coords[0]->STD(), 0.25);
    EXPECT_EQ(coords[0]->IDStr(), "A");
    EXPECT_DOUBLE_EQ(coords[1]->Elevation(), 0.0);
    // Row C has neither z nor zstd: the elevation falls back to 0 and the standard deviation to
    // 0.01.
    EXPECT_DOUBLE_EQ(coords[1]->STD(), 0.01);
    EXPECT_EQ(coords[2]->IDStr(), "");

    TqmCoords none;
    // A coordinate column that the file lacks is no error here: the call succeeds and adds no
    // points.
    EXPECT_TRUE(ReadCSVCoords(path, ';', ',', "X", "Northing", "Z", "", &none));
    EXPECT_EQ(none.Count(), 0);

    const QString bad = writeFile(dir, "bad.csv", "x;y\r\n1;2\r\n3;4\r\n");
    // With one scanned row the 1 makes x a number column, so the later "q" is a cell that cannot
    // be converted. Such a cell raises, unlike an empty one, which skips the row.
    writeFile(dir, "schema.ini", "[bad.csv]\r\nMaxScanRows=1\r\n");
    QFile::resize(bad, 0);
    writeFile(dir, "bad.csv", "x;y\r\n1;2\r\nq;4\r\n");
    TqmCoords c2;
    EXPECT_THROW(ReadCSVCoords(bad, ';', '.', "x", "y", "", "", &c2), EDatabaseError);
}

TEST(UtilsCSVTest, RecordLinesQuoteAndUseTheDecimalSeparator)
{
    TClientDataSet ds;
    ds.SetFieldDefs({{"Name", TFieldType::ftString}, {"V", TFieldType::ftFloat}, {"N", TFieldType::ftInteger}});
    ds.CreateDataSet();
    ds.Append();
    ds.SetAsString("Name", "a;b \"c\"");
    ds.SetAsFloat("V", 0.5);
    ds.SetAsInteger("N", 7);
    ds.Post();
    ds.Append();
    ds.SetAsString("Name", "line\nbreak");
    ds.Post();
    ds.First();
    EXPECT_EQ(GetDataSetHeaderLine(&ds, ';'), "Name;V;N");
    // The name holds the delimiter and quotes, so it is wrapped in quotes and its inner quotes are
    // doubled.
    EXPECT_EQ(GetDataSetRecordLine(&ds, ';', ','), "\"a;b \"\"c\"\"\";0,5;7");
    // With a comma as delimiter the semicolon is harmless, but the quotes inside the name still
    // call for quoting.
    EXPECT_EQ(GetDataSetRecordLine(&ds, ',', '.'), "\"a;b \"\"c\"\"\",0.5,7");
    ds.Next();
    // V and N were never set in this record. Null fields are written as nothing between
    // delimiters, hence the two closing semicolons.
    EXPECT_EQ(GetDataSetRecordLine(&ds, ';', '.'), "\"line\nbreak\";;");
}

TEST(UtilsCSVTest, SavedTextReadsBackWithPythonAndOurReader)
{
    QTemporaryDir dir;
    TClientDataSet ds;
    ds.SetFieldDefs({{"Name", TFieldType::ftString}, {"Value", TFieldType::ftFloat}});
    ds.CreateDataSet();
    const QStringList names{QString::fromUtf8("moræne; \"ler\""), "plain", ""};
    const double values[] = {1.25, -3e-7, 1e20};
    for (int i = 0; i < 3; ++i) {
        ds.Append();
        ds.SetAsString("Name", names[i]);
        ds.SetAsFloat("Value", values[i]);
        ds.Post();
    }
    const QString path = dir.filePath("out.csv");
    EXPECT_EQ(SaveDataSetToTextFile(&ds, path, ';', ','), 0);
    const QByteArray bytes = kvtest::readFile(path);
    // The letter æ is the single byte E6 in Windows-1252, so the file is not UTF-8. In the literal
    // the escape ends before "n", which is no hex digit.
    EXPECT_TRUE(bytes.startsWith("Name;Value\r\n\"mor\xe6ne; \"\"ler\"\"\";1,25\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // Saving walks through the records and leaves the data set at its end, so a caller who wants
    // to read on must call First.
    EXPECT_TRUE(ds.Eof());

    // An independent csv reader checks the file where Python is installed; elsewhere this part is
    // skipped.
    if (kvtest::haveProgram("python3")) {
        QString out;
        const QString script =
            QStringLiteral("import csv,sys\n"
                           "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='cp1252'),delimiter=';'))\n"
                           "print('|'.join(r[0] for r in rows[1:]))\n"
                           "print(len(rows))\n");
        ASSERT_EQ(kvtest::runProgram("python3", {"-c", script, path}, &out), 0);
        // The third name is empty, which leaves the bar at the end.
        EXPECT_EQ(out.split('\n')[0], QString::fromUtf8("moræne; \"ler\"|plain|"));
        // One header and three records; the quoted semicolon did not split a row.
        EXPECT_EQ(out.split('\n')[1], "4");
    }
    TCsvFormat fmt;
    fmt.Delimiter = ';';
    fmt.DecimalSymbol = ',';
    TCsvDataSet back(path, fmt);
    back.First();
    EXPECT_EQ(back.AsString("Name"), names[0]);
    EXPECT_DOUBLE_EQ(back.AsFloat("Value"), 1.25);
    back.Next();
    // The small value keeps its sign and exponent through the text form.
    EXPECT_DOUBLE_EQ(back.AsFloat("Value"), -3e-7);
}

TEST(UtilsCSVTest, RecordsThatCannotBeConvertedAreCountedAndReported)
{
    QTemporaryDir dir;
    CsvMessageCatcher m;
    // The column is an integer column by the scanned first record; the later
    // cells do not convert.
    const QString src = writeFile(dir, "src.csv", "A;B\r\n1;x\r\nzz;y\r\nqq;\r\n");
    writeFile(dir, "schema.ini", "[src.csv]\r\nFormat=Delimited(;)\r\nMaxScanRows=1\r\n");
    TCsvDataSet ds(src);
    const QString out = dir.filePath("out.csv");
    // A single-column null record is a real (empty) line, not a failure.
    EXPECT_EQ(SaveDataSetToTextFile(&ds, out, ';', '.'), 2);
    // A record with a cell that fails is left out whole, so neither "y" nor a half-written line
    // appears. The records zz and qq make up the count of 2.
    EXPECT_EQ(kvtest::readFile(out), QByteArray("A;B\r\n1;x\r\n"));
    ASSERT_EQ(m.Messages.size(), 1);
    EXPECT_EQ(m.Messages[0], "2 records could not be saved!");

    TClientDataSet one;
    one.SetFieldDefs({{"Only", TFieldType::ftString}});
    one.CreateDataSet();
    one.Append();
    one.Post();
    EXPECT_EQ(SaveDataSetToTextFile(&one, out, ';', '.'), 0);
    // The first line break ends the header and the second is the empty line of the null record.
    EXPECT_EQ(kvtest::readFile(out), QByteArray("Only\r\n\r\n"));

    // A folder that does not exist: raised, nothing written.
    EXPECT_THROW(SaveDataSetToTextFile(&one, dir.filePath("no/such/dir.csv"), ';', '.'), kv::EKvError);
}
