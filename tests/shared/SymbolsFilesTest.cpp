// Symbol lists in XML and CSV, and dataset symbol entries.
#include "qmSymbols.h"

#include "TestUtils.h"
#include "dataset/kvCsvDataSet.h"
#include "kvAnsiCodec.h"
#include "qmUtils.h"

#include <QDomDocument>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records message dialogs instead of showing them, for as long as the object lives. The handler
// captures this, so an instance must stay where it was built: a copy or a move would leave the
// handler pointing at the first object.
struct MessageCatcher
{
    MessageCatcher()
    {
        // SetMessageDlgHandler returns the handler it replaces, and the destructor puts that one
        // back, so later tests see the state from before. Answering mrOk at once lets the calling
        // code run on without a user.
        old = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return TModalResult::mrOk;
        });
    }
    ~MessageCatcher() { SetMessageDlgHandler(old); }
    QStringList messages;
    TMessageDlgHandler old;
};

// A count mismatch ends only this helper, not the calling test, but it does stop the loop from
// indexing past the shorter list.
void expectSame(const TqmSymbols &a, const TqmSymbols &b)
{
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i) {
        EXPECT_EQ(a[i]->Value(), b[i]->Value()) << i;
        EXPECT_EQ(a[i]->Code(), b[i]->Code()) << i;
        EXPECT_EQ(a[i]->Text(), b[i]->Text()) << i;
        EXPECT_EQ(a[i]->Color(), b[i]->Color()) << i;
    }
}

} // namespace

TEST(SymbolsFilesTest, XmlRoundTripKeepsMinusOne)
{
    TqmSymbols s;
    // The values -1, 7, 2 are deliberately out of order, so a reader that sorted or renumbered the
    // entries would fail the comparison. The other fields cover empty strings, non-ASCII letters
    // and characters that XML has to escape.
    s.AddNew(-1, "ml", "minus one", kv::rgbColor(1, 2, 3));
    s.AddNew(7, "", "", clWhite);
    s.AddNew(2, "\u00e6\u00f8", "f\u00f8rste \"lag\" <&>", 0);
    QDomDocument doc;
    QDomElement root = doc.createElement("Root");
    doc.appendChild(root);
    s.SaveXML(doc, root, "Symbols");
    TqmSymbols empty;
    empty.SaveXML(doc, root, "Empty");
    EXPECT_FALSE(root.firstChildElement("Empty").isNull()); // written even when empty
    // Colours are stored as one decimal number with red in the lowest byte: 1 + 2 * 256 + 3 *
    // 65536 = 197121.
    EXPECT_EQ(root.firstChildElement("Symbols").firstChildElement("Symbol").firstChildElement("Color").text(),
              "197121");

    QDomDocument reread;
    // Parsing the printed text again, rather than reusing the tree in memory, brings the escaping
    // of quotes, ampersand and angle brackets into the test.
    ASSERT_TRUE(reread.setContent(doc.toString()));
    TqmSymbols back;
    // This entry must be gone after loading: LoadXML replaces the content and does not append to
    // it.
    back.AddNew(99, "old", "", 0);
    back.LoadXML(reread, reread.documentElement(), "Symbols", QLatin1Char('.'));
    expectSame(back, s);
    // A node that does not exist empties the list; the entries loaded just before are not kept.
    back.LoadXML(reread, reread.documentElement(), "Missing", QLatin1Char('.'));
    EXPECT_EQ(back.Count(), 0);
}

TEST(SymbolsFilesTest, XmlWithoutValuesUsesPositions)
{
    QDomDocument doc;
    // Four children, each a different case: no Value, a child with another element name, a real
    // -1, and an empty Value element. The second one is read like the others, so the name of a
    // child does not decide whether it counts.
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<Root><Symbols><Symbol><Code>a</Code><Color>255</Color></Symbol>"
        "<Other><Code>b</Code></Other><Symbol><Value>-1</Value></Symbol><Symbol><Value/></Symbol></Symbols></Root>")));
    TqmSymbols s;
    s.LoadXML(doc, doc.documentElement(), "Symbols", QLatin1Char('.'));
    ASSERT_EQ(s.Count(), 4);
    EXPECT_EQ(s[0]->Value(), 0);
    // 255 fills only the lowest byte, which is red.
    EXPECT_EQ(s[0]->Color(), clRed);
    EXPECT_EQ(s[1]->Value(), 1);
    EXPECT_EQ(s[1]->Code(), "b");
    EXPECT_EQ(s[1]->Color(), clBlack); // missing colour
    EXPECT_EQ(s[2]->Value(), -1);      // a real -1 stays
    EXPECT_EQ(s[3]->Value(), 3);       // empty value: position
}

TEST(SymbolsFilesTest, CsvIsWrittenInTheAnsiCodePage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("symbols.csv");
    TqmSymbols s;
    s.AddNew(37, "ml", QString::fromUtf8("glacial moræneler (leret till)"), kv::rgbColor(219, 184, 0));
    s.AddNew(1, "a\"b", "x;y", 0);
    s.SaveCSV(path);
    // Texts are quoted and numbers are not, a quote inside a text is doubled, and the last record
    // also ends in CRLF. The letter æ must be the single byte E6; the hex escape ends there
    // because the following n is no hex digit.
    QByteArray expected =
        "VALUE;CODE;RED;GREEN;BLUE;TEXT\r\n37;\"ml\";219;184;0;\"glacial mor\xe6neler (leret till)\"\r\n"
        "1;\"a\"\"b\";0;0;0;\"x;y\"\r\n";
    EXPECT_EQ(kvtest::readFile(path), expected);
    // The parent directory does not exist, so the file cannot be created. Saving reports that by
    // exception, whereas OpenCSV shows a message and returns false.
    EXPECT_THROW(s.SaveCSV(dir.filePath("no/such/dir.csv")), ESymbolsFileError);
}

TEST(SymbolsFilesTest, CsvRoundTripOfTheExtendedTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("jupiter.csv");
    TqmSymbols s;
    s.InitPredefined("Jupiter Extended");
    // The separator, quotes and a line break all sit inside one text, so a reader that splits on
    // lines or semicolons before it handles quotes would break this record apart.
    s.AddNew(400, "q\"t", "semi;colon \"quoted\"\r\nsecond line", kv::rgbColor(1, 2, 3));
    s.SaveCSV(path);
    TqmSymbols back;
    ASSERT_TRUE(back.OpenCSV(path));
    expectSame(back, s);

    // An independent reader sees the same six fields per record.
    if (kvtest::haveProgram("python3")) {
        QString out;
        // newline='' keeps the CRLF inside the quoted text as it is, so repr can show it. The
        // Danish text is printed as hex to keep the console encoding out of the comparison.
        const QString script = QStringLiteral(
            "import csv,sys\n"
            "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),delimiter=';'))\n"
            "print(len(rows), set(len(r) for r in rows), repr(rows[-1][5]), rows[38][5].encode('utf-8').hex())\n");
        ASSERT_EQ(kvtest::runProgram("python3", {"-c", script, path}, &out), 0) << out.toStdString();
        // 203 rows are the header, the 201 predefined symbols and the one added above. Row 0 is
        // the header, so rows[38] corresponds to s[37].
        EXPECT_EQ(out.trimmed(),
                  QString("203 {6} 'semi;colon \"quoted\"\\r\\nsecond line' ") + s[37]->Text().toUtf8().toHex());
    }
}

TEST(SymbolsFilesTest, CsvReadingRules)
{
    QTemporaryDir dir;
    // No Value column: positions; columns in any order and case; Red 300 -> 44.
    const QString noValue = dir.filePath("novalue.csv");
    ASSERT_TRUE(kvtest::writeFile(
        noValue, "text;blue;Green;RED;code;extra\r\n\"Sand\";3;2;300;\"s\";x\r\n\"Ler\";0;0;0;\"l\";y\r\n"));
    TqmSymbols s;
    ASSERT_TRUE(s.OpenCSV(noValue));
    ASSERT_EQ(s.Count(), 2);
    EXPECT_EQ(s[0]->Value(), 0);
    EXPECT_EQ(s[1]->Value(), 1);
    // Only the low eight bits of a component are kept: 300 - 256 = 44.
    EXPECT_EQ(s[0]->Red(), 44);
    EXPECT_EQ(s[0]->Green(), 2);
    EXPECT_EQ(s[0]->Blue(), 3);
    EXPECT_EQ(s[1]->Code(), "l");

    // Installed only now, since the read above succeeds. The messages add up from here on, so the
    // expected sizes 1, 2 and 3 mean exactly one message per refused file.
    MessageCatcher catcher;
    // A required column missing: refused, list unchanged.
    const QString noBlue = dir.filePath("noblue.csv");
    ASSERT_TRUE(kvtest::writeFile(noBlue, "VALUE;CODE;RED;GREEN;TEXT\r\n1;\"a\";1;2;\"t\"\r\n"));
    EXPECT_FALSE(s.OpenCSV(noBlue));
    ASSERT_EQ(catcher.messages.size(), 1);
    // The whole text is compared, so the path must have native separators and the breaks must be
    // bare carriage returns.
    EXPECT_EQ(catcher.messages[0], QStringLiteral("Required fields not found in csv file: ")
                                       + QDir::toNativeSeparators(noBlue)
                                       + QStringLiteral("\r\r\"Blue\" of type Integer (whole number)"));
    EXPECT_EQ(s.Count(), 2);

    // A record without a colour component is reported, not read.
    const QString emptyRed = dir.filePath("emptyred.csv");
    ASSERT_TRUE(
        kvtest::writeFile(emptyRed, "VALUE;CODE;RED;GREEN;BLUE;TEXT\r\n1;\"a\";1;2;3;\"t\"\r\n2;\"b\";;2;3;\"u\"\r\n"));
    // The first record is complete and only the second lacks red, yet nothing is taken over. A
    // partial load would leave one symbol; the count of 2 is still the list from novalue.csv.
    EXPECT_FALSE(s.OpenCSV(emptyRed));
    EXPECT_EQ(catcher.messages.size(), 2);
    EXPECT_EQ(s.Count(), 2);

    EXPECT_FALSE(s.OpenCSV(dir.filePath("missing.csv")));
    EXPECT_EQ(catcher.messages.size(), 3);
    EXPECT_EQ(s.Count(), 2);
}

TEST(SymbolsFilesTest, DatasetSymbolsInXmlAndFieldBinding)
{
    TekKvDatasetSymbols list;
    const char *names[] = {"Depth", "Lith", "Zone"};
    for (int i = 0; i < 3; ++i) {
        auto *e = new TekKvDatasetSymbol;
        e->SetFieldName(names[i]);
        e->SetSymbolValue(10 + i);
        // Only the middle entry gets a filled table; the empty name leaves the other two with no
        // symbols, so both cases go through the XML.
        e->Symbols().InitPredefined(i == 1 ? "Soundings" : "");
        list.Add(e);
    }
    QDomDocument doc;
    QDomElement root = doc.createElement("Voxels");
    doc.appendChild(root);
    list.SaveXML(doc, root, "DatasetSymbols");
    const QDomElement node = root.firstChildElement("DatasetSymbols");
    // Child elements are numbered by position from 0, so three entries end at DatasetSymbols2.
    // Entry 0 has no symbols but still writes its Symbols node.
    EXPECT_FALSE(node.firstChildElement("DatasetSymbols2").isNull());
    EXPECT_FALSE(node.firstChildElement("DatasetSymbols0").firstChildElement("Symbols").isNull());

    TekKvDatasetSymbols back;
    back.LoadXML(doc, root, "DatasetSymbols", QLatin1Char('.'));
    ASSERT_EQ(back.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back[i]->FieldName(), names[i]);
        EXPECT_EQ(back[i]->SymbolValue(), 10 + i);
        // The XML carries the field name but no binding; Field stays empty until SetField is
        // called.
        EXPECT_FALSE(back[i]->Field().has_value());
    }
    EXPECT_EQ(back[1]->Symbols().Count(), 9);
    // Field names are matched without regard to case, which is what lets the column LITH find the
    // entry Lith below.
    EXPECT_EQ(back.GetDatasetSymbol("DEPTH"), back[0]);
    EXPECT_EQ(back.GetDatasetSymbol("Nope"), nullptr);

    // Binding to live fields: names follow the field; unbound entries go.
    QTemporaryDir dir;
    ASSERT_TRUE(kvtest::writeFile(dir.filePath("t.csv"), "ID;LITH;Other\n1;2;3\n"));
    TCsvFormat fmt;
    fmt.Delimiter = QLatin1Char(';');
    TCsvDataSet table(dir.filePath("t.csv"), fmt, false);
    // The order matters: drop all bindings, bind the fields that exist, then remove what is still
    // unbound. Here Lith is rebound to LITH, Other is created, and Depth and Zone go, which leaves
    // two entries.
    back.ResetFields();
    for (const QString &field : {QStringLiteral("LITH"), QStringLiteral("Other")}) {
        TekKvDatasetSymbol *e = back.GetDatasetSymbol(field);
        if (e == nullptr) {
            e = new TekKvDatasetSymbol;
            back.Add(e);
        }
        e->SetField(table.FieldByName(field));
    }
    back.ClearNoField();
    ASSERT_EQ(back.Count(), 2);
    // SetField takes over the spelling of the field, so Lith has become LITH.
    EXPECT_EQ(back[0]->FieldName(), "LITH");
    EXPECT_EQ(back[0]->Symbols().Count(), 9); // the list survived the rebinding
    EXPECT_EQ(back[1]->FieldName(), "Other");
    // Taking the field away keeps the last name, so the entry can still be found by name
    // afterwards.
    back[1]->SetField(std::nullopt);
    EXPECT_EQ(back[1]->FieldName(), "Other");
    // Entry 0 is still bound to LITH at this point; without the reset ClearNoField would keep it.
    back.ResetFields();
    back.ClearNoField();
    EXPECT_EQ(back.Count(), 0);
}
