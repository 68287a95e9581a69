// CSV files read as tables: schema.ini, delimiters and decimal symbols, RFC
// 4180 quoting, type inference rules, streaming navigation, and a check
// against files written by Python's csv module.
#include "dataset/kvCsvDataSet.h"

#include "TestUtils.h"
#include "kvAnsiCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes the bytes as they are, without text mode, so that CR LF, LF and code page bytes reach the
// reader exactly as the test spells them. A file of the same name is replaced. The QFile closes
// when the function returns, so the path can be opened at once.
QString writeText(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Looks the column up by name, so callers may spell it in another case than the header, as "Value"
// for VALUE.
TFieldType typeOf(const TDataSet &ds, const QString &name)
{
    return ds.FieldType(ds.FieldIndex(name));
}

} // namespace

TEST(CsvDataSetTest, SchemaIniGivesDelimiterDecimalSymbolAndQuotedText)
{
    QTemporaryDir dir;
    // The settings are found in a schema.ini beside the data file, so both files have to be in the
    // same directory.
    for (const char *f : {"symbols.csv", "schema.ini"})
        QFile::copy(kvtest::dataDir() + "/csv/" + f, dir.filePath(f));
    // Declared after dir and so destroyed before it: the data set is gone by the time the
    // temporary directory is removed.
    TCsvDataSet ds(dir.filePath("symbols.csv"));
    EXPECT_EQ(ds.Format().Delimiter, QChar(';'));
    EXPECT_EQ(ds.Format().DecimalSymbol, QChar(','));
    ASSERT_EQ(ds.FieldNames(), QStringList({"VALUE", "CODE", "RED", "GREEN", "BLUE", "TEXT"}));
    EXPECT_EQ(typeOf(ds, "Value"), TFieldType::ftInteger);
    EXPECT_EQ(typeOf(ds, "Code"), TFieldType::ftString); // quoted cells make text, also "10"
    EXPECT_EQ(typeOf(ds, "Red"), TFieldType::ftInteger);
    EXPECT_EQ(ds.RecordCount(), 3);

    ds.First();
    EXPECT_EQ(ds.AsInteger("VALUE"), 37);
    EXPECT_EQ(ds.AsString("TEXT"), QString::fromUtf8("glacial moræneler (leret till)"));
    ds.Next();
    // The delimiter inside quotes belongs to the text and does not start a new cell.
    EXPECT_EQ(ds.AsString("Text"), "Sand; fin");
    ds.Next();
    EXPECT_EQ(ds.AsString("Code"), "10");
    EXPECT_EQ(ds.AsString("Text"), "Tekst med \"citat\"");
    EXPECT_EQ(ds.Value("Blue").toInt(), 255);
    // The third record is the last, so one more step is what sets Eof.
    ds.Next();
    EXPECT_TRUE(ds.Eof());
}

TEST(CsvDataSetTest, WithoutSchemaIniTheCallersFormatHolds)
{
    QTemporaryDir dir;
    QFile::copy(kvtest::dataDir() + "/csv/points.csv", dir.filePath("points.csv"));
    // No schema.ini is copied here, so the default format applies: numbers have a decimal point.
    TCsvDataSet ds(dir.filePath("points.csv"));
    EXPECT_EQ(typeOf(ds, "X"), TFieldType::ftFloat);
    EXPECT_EQ(typeOf(ds, "ZSTD"), TFieldType::ftFloat);
    EXPECT_EQ(typeOf(ds, "Label"), TFieldType::ftString);
    ds.First();
    EXPECT_DOUBLE_EQ(ds.AsFloat("X"), 100.5);
    EXPECT_DOUBLE_EQ(ds.AsFloat("y"), 200.25);
    EXPECT_TRUE(ds.IsNull("ZSTD"));
    ds.Next();
    EXPECT_DOUBLE_EQ(ds.AsFloat("Z"), 100.0);
    EXPECT_EQ(ds.AsString("Label"), "P 2, north");

    // The same numbers with decimal comma and semicolons, given by the caller.
    const QString p2 = writeText(dir, "comma.csv", "X;Y\r\n100,5;-2,25E1\r\n7;8\r\n");
    TCsvFormat fmt;
    fmt.Delimiter = ';';
    fmt.DecimalSymbol = ',';
    TCsvDataSet ds2(p2, fmt);
    // One cell with a decimal part is enough: 100,5 and the whole number 7 together make a float
    // column.
    EXPECT_EQ(typeOf(ds2, "X"), TFieldType::ftFloat);
    ds2.First();
    EXPECT_DOUBLE_EQ(ds2.AsFloat("X"), 100.5);
    // -2,25E1 is -2.25 * 10 = -22.5; the decimal comma also holds in front of an exponent.
    EXPECT_DOUBLE_EQ(ds2.AsFloat("Y"), -22.5);
    // Text made from a number has a decimal point, whatever symbol the file uses.
    EXPECT_EQ(ds2.AsString("X"), "100.5");
}

TEST(CsvDataSetTest, TypeRules)
{
    QTemporaryDir dir;
    struct Case
    {
        // Rows are parted by '|', which becomes a line break below, so a cell can't contain that
        // character itself. "1|-2|+3" gives the header C and three rows.
        const char *cells;
        TFieldType type;
    };
    // One column per case; each file has a header "C" and the cells as rows.
    const Case cases[] = {
        {"1|-2|+3", TFieldType::ftInteger},
        {"1|4294967297", TFieldType::ftLargeint},
        {"1|2.5|", TFieldType::ftFloat},
        {"1.5e3|-.5|3.", TFieldType::ftFloat},
        {"1e|2", TFieldType::ftString}, // exponent without digits
        {"1.234.5", TFieldType::ftString},
        {"2024-02-29|2023-01-01", TFieldType::ftDate},
        {"2024-02-29 12:30|2023-01-01", TFieldType::ftDateTime},
        {"2023-02-29", TFieldType::ftString}, // no such day
        {"|", TFieldType::ftString},          // nothing but empty cells
        {"\"12\"|13", TFieldType::ftString},  // a quoted cell
        {" 12 | 13", TFieldType::ftInteger},  // blanks around numbers
        {"abc|1", TFieldType::ftString},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The replacement works on a QByteArray copy, so c.cells still holds the short form for
        // the failure message.
        QByteArray text = "C\n" + QByteArray(c.cells).replace('|', '\n') + "\n";
        // The counter gives each case its own file, t0.csv, t1.csv and so on. There is no
        // schema.ini in the directory, so the type comes from the cells alone.
        const QString path = writeText(dir, QStringLiteral("t%1.csv").arg(n++), text);
        TCsvDataSet ds(path);
        // Type names are compared instead of enum values so that a failure prints readable words,
        // followed by the cells of the case.
        EXPECT_EQ(FieldTypeName(ds.FieldType(0)).toStdString(), FieldTypeName(c.type).toStdString()) << c.cells;
    }
}

TEST(CsvDataSetTest, MaxScanRowsLimitsTypesAndLateCellsRaise)
{
    QTemporaryDir dir;
    const QString path = writeText(dir, "late.csv", "A\n1\n2\nabc\n");
    // Only the rows 1 and 2 are looked at for the type, so abc in the third row does not turn the
    // column into text.
    writeText(dir, "schema.ini", "[late.csv]\nMaxScanRows=2\n");
    TCsvDataSet ds(path);
    EXPECT_EQ(ds.FieldType(0), TFieldType::ftInteger);
    EXPECT_EQ(ds.RecordCount(), 3); // every record is counted
    ds.Last();
    // The cell is converted when it is read, not when the file is opened: the constructor and Last
    // succeed, and the error comes from the getter.
    EXPECT_THROW(ds.AsInteger(0), EDatabaseError);
    // AsString fails too, since it goes by the integer type of the field. CellText gives the
    // characters of the file without that conversion.
    EXPECT_THROW(ds.AsString(0), EDatabaseError);
    EXPECT_EQ(ds.CellText(0), "abc");
}

TEST(CsvDataSetTest, HeaderlessFilesEmptyNamesAndShortRecords)
{
    QTemporaryDir dir;
    // The records have 3, 2 and 4 cells. The widest one sets the number of fields, so there is an
    // F4 although the first record ends at the third cell.
    const QString path = writeText(dir, "nohead.csv", "1,2,3\r\n4,5\r\n\r\n6,7,8,9\r\n");
    // The section name differs in case from the file name and must still be found. Without
    // ColNameHeader=False the first record would be used up as the header.
    writeText(dir, "schema.ini", "; comment\r\n[NOHEAD.CSV]\r\nColNameHeader=False\r\nFormat=CSVDelimited\r\n");
    TCsvDataSet ds(path);
    EXPECT_EQ(ds.FieldNames(), QStringList({"F1", "F2", "F3", "F4"}));
    EXPECT_EQ(ds.RecordCount(), 3); // the empty line is no record
    ds.First();
    ds.Next();
    // The second record is 4,5: its missing third cell reads as null and is no error.
    EXPECT_TRUE(ds.IsNull(2));
    EXPECT_EQ(ds.AsInteger("F2"), 5);

    const QString p2 = writeText(dir, "names.csv", "A,,a,B\n1,2,3,4\n");
    TCsvDataSet ds2(p2);
    // An empty name becomes F and the position counted from 1. Names are compared without case, so
    // "a" collides with "A" and gets its position as a suffix: a_3.
    EXPECT_EQ(ds2.FieldNames(), QStringList({"A", "F2", "a_3", "B"}));
}

TEST(CsvDataSetTest, QuotedFieldsWithLineBreaksAndNavigation)
{
    QTemporaryDir dir;
    const QString path =
        writeText(dir, "q.csv", "ID;Note\r\n1;\"two\r\nlines\"\r\n2;\"\"\r\n3;  \"padded\" \r\n4;\r\n");
    TCsvFormat fmt;
    fmt.Delimiter = ';';
    TCsvDataSet ds(path, fmt);
    // The line break inside the quotes of the first record does not end it, so the six lines of
    // the file are a header and four records.
    ASSERT_EQ(ds.RecordCount(), 4);
    ds.First();
    EXPECT_EQ(ds.AsString("Note"), "two\r\nlines");
    ds.Next();
    EXPECT_FALSE(ds.IsNull("Note")); // "" is the empty text
    EXPECT_EQ(ds.AsString("Note"), "");
    ds.Next();
    // Blanks before the opening quote are dropped, but the blank after the closing quote is kept
    // as part of the text.
    EXPECT_EQ(ds.AsString("Note"), "padded ");
    ds.Next();
    // An empty cell without quotes is null, unlike the quoted empty cell of record 2.
    EXPECT_TRUE(ds.IsNull("Note"));
    // Back and forth by record number and Locate.
    ds.SetRecNo(1);
    // Record numbers count from 0, so record 1 is the one with ID 2.
    EXPECT_EQ(ds.AsInteger("ID"), 2);
    ds.Prior();
    EXPECT_EQ(ds.AsInteger("ID"), 1);
    EXPECT_TRUE(ds.Locate("ID", 3));
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_FALSE(ds.CanModify());
}

TEST(CsvDataSetTest, RefusesMissingFilesAndFixedLengthFormat)
{
    QTemporaryDir dir;
    EXPECT_THROW(TCsvDataSet(dir.filePath("none.csv")), EDatabaseError);
    const QString path = writeText(dir, "fixed.txt", "abc\n");
    writeText(dir, "schema.ini", "[fixed.txt]\nFormat=FixedLength\n");
    // The braces are needed: TCsvDataSet(path) as a statement of its own would declare a new
    // variable called path instead of opening the file. The call above has an expression in the
    // parentheses and can't be read that way.
    EXPECT_THROW(TCsvDataSet{path}, EDatabaseError);
}

TEST(CsvDataSetTest, ReadsWhatPythonsCsvModuleWrites)
{
    if (!kvtest::haveProgram("python3"))
        GTEST_SKIP() << "python3 not available";
    QTemporaryDir dir;
    const QString path = dir.filePath("py.csv");
    // "\n" ends a line of the script, while "\\n" reaches Python as an escape inside a string and
    // becomes the line break within a cell. With newline='' Python leaves the line ends of the csv
    // module alone. QUOTE_MINIMAL leaves 1,5 unquoted, because the delimiter is a semicolon;
    // quoted cells would make the column text.
    const QString script = QStringLiteral(
        "import csv,sys\n"
        "rows=[['Name','Value','Remark'],['a;b','1,5','say \"hi\"'],['line\\nbreak','-2,25','æøå'],['','3','']]\n"
        "with open(sys.argv[1],'w',newline='',encoding='cp1252') as f:\n"
        "    csv.writer(f,delimiter=';',quoting=csv.QUOTE_MINIMAL).writerows(rows)\n");
    // After -c the next argument is sys.argv[1], the file to write. The test stops here if the
    // script fails, as there would be nothing to read.
    ASSERT_EQ(kvtest::runProgram("python3", {"-c", script, path}), 0);
    TCsvFormat fmt;
    fmt.Delimiter = ';';
    fmt.DecimalSymbol = ',';
    TCsvDataSet ds(path, fmt);
    ASSERT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.FieldType(1), TFieldType::ftFloat);
    ds.First();
    EXPECT_EQ(ds.AsString("Name"), "a;b");
    EXPECT_DOUBLE_EQ(ds.AsFloat("Value"), 1.5);
    EXPECT_EQ(ds.AsString("Remark"), "say \"hi\"");
    ds.Next();
    EXPECT_EQ(ds.AsString("Name"), "line\nbreak");
    // Python writes cp1252, which matches the character set used when neither schema.ini nor a
    // byte-order mark names another.
    EXPECT_EQ(ds.AsString("Remark"), QString::fromUtf8("æøå"));
    ds.Next();
    EXPECT_EQ(ds.AsInteger("Value"), 3);
}

TEST(CsvDataSetTest, IniSectionsAreEditedInPlace)
{
    QTemporaryDir dir;
    const QString ini = writeText(dir, "schema.ini",
                                  "[other.csv]\r\nFormat=TabDelimited\r\nCol1=A "
                                  "Text\r\n\r\n[Data.csv]\r\nformat=Delimited(,)\r\nMaxScanRows=0\r\n");
    // Both the section and the key are matched without case: format is replaced at its place, in
    // the caller's spelling. DecimalSymbol is not there yet and goes to the end of the section,
    // after the untouched MaxScanRows.
    kv::setIniSectionValues(ini, "data.csv", {{"Format", "Delimited(;)"}, {"DecimalSymbol", ","}});
    // There is no such section, so it is added at the end of the file after an empty line.
    kv::setIniSectionValues(ini, "new.csv", {{"Format", "Delimited(;)"}});
    // With the last argument true, keys that exist keep their values: Format stays Delimited(;)
    // and only the missing DecimalSymbol is added.
    kv::setIniSectionValues(ini, "new.csv", {{"Format", "Delimited(,)"}, {"DecimalSymbol", "."}}, true);
    EXPECT_EQ(QString::fromLatin1(kvtest::readFile(ini)),
              "[other.csv]\r\nFormat=TabDelimited\r\nCol1=A Text\r\n\r\n[Data.csv]\r\nFormat=Delimited(;)\r\n"
              "MaxScanRows=0\r\nDecimalSymbol=,\r\n\r\n[new.csv]\r\nFormat=Delimited(;)\r\nDecimalSymbol=.\r\n");
    // A second reader of ini files confirms the result where it is installed; without it the
    // comparison above still counts.
    if (kvtest::haveProgram("crudini")) {
        QString out;
        kvtest::runProgram("crudini", {"--get", ini, "Data.csv", "DecimalSymbol"}, &out);
        EXPECT_EQ(out.trimmed(), ",");
    }
}

TEST(CsvDataSetTest, SchemaIniWithUtf8ByteOrderMark)
{
    // The first section follows the mark directly; a name outside Windows-1252 too.
    QTemporaryDir dir;
    const QString path = writeText(dir, "data.csv", "X;Y\n1,5;2,25\n");
    const QByteArray ini = "\xEF\xBB\xBF[data.csv]\r\nFormat=Delimited(;)\r\nDecimalSymbol=,\r\n\r\n"
                           "[\xE6\x97\xA5.csv]\r\nFormat=TabDelimited\r\n";
    const QString iniPath = writeText(dir, "schema.ini", ini);
    TCsvDataSet ds(path);
    // If the mark were taken as part of the first line, the section would not be recognised and
    // its semicolon not used.
    EXPECT_EQ(ds.Format().Delimiter, QChar(';'));
    EXPECT_EQ(ds.Format().DecimalSymbol, QChar(','));
    ds.First();
    EXPECT_DOUBLE_EQ(ds.AsFloat("X"), 1.5);
    EXPECT_DOUBLE_EQ(ds.AsFloat("Y"), 2.25);
    // Editing keeps the mark and the UTF-8 text.
    kv::setIniSectionValues(iniPath, "data.csv", {{"MaxScanRows", "0"}});
    // Compared as raw bytes, since decoding could hide a lost mark or a changed encoding.
    const QByteArray edited = kvtest::readFile(iniPath);
    EXPECT_TRUE(edited.startsWith("\xEF\xBB\xBF[data.csv]\r\n")) << edited.constData();
    EXPECT_TRUE(edited.contains("MaxScanRows=0\r\n"));
    EXPECT_TRUE(edited.contains("[\xE6\x97\xA5.csv]"));
}

TEST(CsvDataSetTest, ExplicitColumnsFromSchemaIni)
{
    QTemporaryDir dir;
    const QString path = writeText(dir, "cols.csv", "a,b\n01,2.5\n");
    // Col1 and Col2 replace the names a and b of the header, whose line still does not count as
    // data. A name with a blank in it stands in quotes.
    writeText(dir, "schema.ini",
              "[cols.csv]\nColNameHeader=True\nCol1=\"Code Name\" Text Width 10\nCol2=Amount Double\n");
    TCsvDataSet ds(path);
    ASSERT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.FieldName(0), "Code Name");
    EXPECT_EQ(ds.FieldType(0), TFieldType::ftString);
    EXPECT_EQ(ds.FieldDefs()[0].Size, 10);
    EXPECT_EQ(ds.FieldType(1), TFieldType::ftFloat);
    ds.First();
    // The cells alone would suggest an integer; the declared Text type keeps the leading zero.
    EXPECT_EQ(ds.AsString(0), "01");
    EXPECT_DOUBLE_EQ(ds.AsFloat("amount"), 2.5);
}

TEST(CsvDataSetTest, CharacterSets)
{
    QTemporaryDir dir;
    // Windows-1252 by default, UTF-8 by schema.ini or by a byte-order mark.
    const QString ansi = writeText(dir, "ansi.csv", "Navn\n\xe6\xf8\xe5 \x80\n");
    const QString utf = writeText(dir, "utf.csv", "Navn\n\xc3\xa6\xc3\xb8\xc3\xa5 \xe2\x82\xac\n");
    // A hex escape takes in all hex digits that follow it. It ends here because N is none; a
    // header starting with A to F would need a split literal.
    const QString bom = writeText(dir, "bom.csv", "\xef\xbb\xbfNavn\n\xc3\xa6\xc3\xb8\xc3\xa5 \xe2\x82\xac\n");
    // Only utf.csv has a section, so ansi.csv is left to the default and bom.csv to its mark.
    writeText(dir, "schema.ini", "[utf.csv]\nCharacterSet=65001\n");
    for (const QString &path : {ansi, utf, bom}) {
        TCsvDataSet ds(path);
        // For bom.csv this also shows that the mark does not end up in the first field name.
        EXPECT_EQ(ds.FieldName(0), "Navn") << path.toStdString();
        ds.First();
        EXPECT_EQ(ds.AsString("Navn"), QString::fromUtf8("æøå €")) << path.toStdString();
    }
}

TEST(CsvDataSetTest, LargeFileReadsAsPythonsCsvModuleAcrossReadBlocks)
{
    // Some 9 MB of records (longer than the reader's blocks) with quoted cells
    // holding delimiters, doubled quotes and line breaks, long and short cells,
    // and LF / CR LF endings: every cell is read as Python's csv module reads it.
    if (!kvtest::haveProgram("python3"))
        GTEST_SKIP() << "python3 not available";
    QTemporaryDir dir;
    const QString path = dir.filePath("big.csv");
    const QString expectedPath = dir.filePath("expected.txt");
    // The fixed seed gives the same file on each run. After every seventh record an extra LF makes
    // an empty line, which the script drops with "if r" and the data set must skip too. Python
    // then reads its own file back and stores the record count, the sum of Value and a hash of
    // Text.
    const QString script =
        QStringLiteral("import csv,sys,random\n"
                       "random.seed(5)\n"
                       "alphabet='abcdefghij ;\"\\n,xyz'\n"
                       "rows=[['Id','Value','Text']]\n"
                       "for i in range(160000):\n"
                       "    n=random.choice([0,1,3,15,16,17,40,200])\n"
                       "    t=''.join(random.choice(alphabet) for _ in range(n)).strip()\n"
                       "    if t.startswith(' '): t=t.lstrip()\n"
                       "    rows.append([str(i),('%.3f'%(random.random()*1000-500)).replace('.',','),t])\n"
                       "with open(sys.argv[1],'w',newline='',encoding='cp1252') as f:\n"
                       "    w=csv.writer(f,delimiter=';',lineterminator='\\r\\n')\n"
                       "    for k,r in enumerate(rows):\n"
                       "        w.writerow(r)\n"
                       "        if k%7==3: f.write('\\n')\n"
                       "with open(sys.argv[1],newline='',encoding='cp1252') as f:\n"
                       "    got=[r for r in csv.reader(f,delimiter=';') if r][1:]\n"
                       "s=sum(float(r[1].replace(',','.')) for r in got)\n"
                       "h=0\n"
                       "for r in got:\n"
                       "    for ch in r[2]: h=(h*131+ord(ch))%1000000007\n"
                       "    h=(h*131+7)%1000000007\n"
                       "open(sys.argv[2],'w').write('%d %.6f %d\\n'%(len(got),s,h))\n");
    ASSERT_EQ(kvtest::runProgram("python3", {"-c", script, path, expectedPath}), 0);
    QFile ef(expectedPath);
    ASSERT_TRUE(ef.open(QIODevice::ReadOnly));
    const QList<QByteArray> expected = ef.readAll().trimmed().split(' ');
    ASSERT_EQ(expected.size(), 3);
    // 8 << 20 is 8388608 bytes; a smaller file would not put the block borders to the test.
    ASSERT_GT(QFileInfo(path).size(), 8 << 20);

    TCsvFormat fmt;
    fmt.Delimiter = ';';
    fmt.DecimalSymbol = ',';
    TCsvDataSet ds(path, fmt, false);
    ASSERT_EQ(ds.RecordCount(), expected[0].toLongLong());
    EXPECT_EQ(ds.FieldType(1), TFieldType::ftFloat);
    double sum = 0;
    qint64 hash = 0, id = 0;
    // One flag gathers the result of all records, so an error in the order is reported once and
    // not up to 160000 times.
    bool ordered = true;
    for (ds.First(); !ds.Eof(); ds.Next(), ++id) {
        ordered = ordered && ds.AsLargeInt(0) == id;
        sum += ds.AsFloat(1);
        for (QChar ch : ds.AsString(QStringLiteral("Text")))
            hash = (hash * 131 + ch.unicode()) % 1000000007;
        // Mirrors the script step by step. The 7 after each cell marks its end, so that "ab", "c"
        // and "a", "bc" give different hashes. The value stays below 1000000007 before each
        // multiplication by 131, which fits easily in 64 bits.
        hash = (hash * 131 + 7) % 1000000007;
    }
    EXPECT_TRUE(ordered);
    // The expected sum was written with six decimals, so it may be off by half of the last one.
    EXPECT_NEAR(sum, expected[1].toDouble(), 1e-6);
    EXPECT_EQ(hash, expected[2].toLongLong());
    // Backwards and by record number read the same records.
    ds.SetRecNo(ds.RecordCount() / 2);
    // Ids start at 0 and rise by one, so the Id of a record equals its record number.
    EXPECT_EQ(ds.AsLargeInt(0), ds.RecordCount() / 2);
    ds.Last();
    EXPECT_EQ(ds.AsLargeInt(0), ds.RecordCount() - 1);
}
