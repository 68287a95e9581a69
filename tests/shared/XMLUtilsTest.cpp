// Typed XML value nodes: round trips of every value type on both decimal
// separators, the integer-array and string-list forms, base64 streams.
#include "qmMime.h"
#include "qmXMLUtils.h"

#include "QtPrinters.h"

#include <QBuffer>
#include <QDomDocument>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Writes typed values as child elements of a root, reads them back, and compares the stored text
// as well as the value. Doc holds the document and its root, and Reparse sends both through
// serialised text, so a test sees what a file would keep. The decimal separator is program-wide
// state that the tests change through scoped objects, while XMLReadFloat takes the separator of
// the file as an argument. The last tests cover the base64 coding beneath the stream functions and
// text made of blanks.
struct Doc
{
    QDomDocument doc;
    QDomElement root;
    Doc() { doc = kv::xml::newDocument(QStringLiteral("Root"), &root); }
    // Serialise and parse again, as a saved and reopened file would be.
    void Reparse()
    {
        const QByteArray text = doc.toByteArray(2);
        QDomDocument d;
        ASSERT_TRUE(bool(d.setContent(text)));
        doc = d;
        // QDomElement is a handle into its document, so the old root would still point into the
        // replaced tree. Elements fetched before a call to Reparse are stale in the same way.
        root = doc.documentElement();
    }
};

QString childText(const QDomElement &parent, const QString &name)
{
    return kv::xml::text(XMLFindChildNode(parent, name));
}

} // namespace

class XMLUtilsSeparator : public ::testing::TestWithParam<QChar>
{
};

// Every typed writer and its reader, written with the program-wide separator
// set to "." and to ",", read back with the separator stored in "DecimalSep".
TEST_P(XMLUtilsSeparator, EveryTypedValueRoundTrips)
{
    const QChar sep = GetParam();
    Doc d;
    {
        TScopedDecimalSeparator scoped(sep);
        XMLWriteDecimalSep(d.root);
        XMLWriteString(d.root, QStringLiteral("S"), QStringLiteral("Søren  <&> \"x\""));
        // The smallest int is written as a difference because 2147483648 does not fit in an int
        // before the minus sign is applied.
        XMLWriteInteger(d.root, QStringLiteral("I"), -2147483647 - 1);
        XMLWriteBool(d.root, QStringLiteral("BT"), true);
        XMLWriteBool(d.root, QStringLiteral("BF"), false);
        XMLWriteChar(d.root, QStringLiteral("C"), QChar(u'æ'));
        XMLWriteFloat(d.root, QStringLiteral("F1"), 1234.5);
        XMLWriteFloat(d.root, QStringLiteral("F2"), -1.5e-6);
        XMLWriteFloat(d.root, QStringLiteral("F3"), 1e20);
        XMLWriteFloat(d.root, QStringLiteral("F4"), 0.1 + 0.2);
        XMLWriteFloatDecimals(d.root, QStringLiteral("D2"), 2.0, 3);
        XMLWriteFloatDecimals(d.root, QStringLiteral("D0"), 2.6, 0);
        // A negative number of decimals writes the shortest form with a point, whatever the
        // separator; this is why DN is read back with '.' further down.
        XMLWriteFloatDecimals(d.root, QStringLiteral("DN"), 1234.25, -1);
        XMLWriteGUID(d.root, QStringLiteral("G"), QUuid(QStringLiteral("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}")));
        XMLWriteStrings(d.root, QStringLiteral("L"), {QStringLiteral("a"), QString(), QStringLiteral("c")});
        XMLWriteIntArray(d.root, QStringLiteral("A"), {4, 0, 9});
        XMLWriteFontStyle(d.root, QStringLiteral("FS"), TFontStyles{TFontStyle::fsBold, TFontStyle::fsStrikeOut});
        // The explicit length of 10 is needed because the data begins with a zero byte, which
        // would otherwise end the string at once.
        XMLWriteStream(d.root, QStringLiteral("B"), QByteArray("\x00\x01\xff binary", 10));
    }
    d.Reparse();

    // Text forms, with the separator of the writer.
    EXPECT_EQ(childText(d.root, QStringLiteral("DecimalSep")), QString(sep));
    EXPECT_EQ(childText(d.root, QStringLiteral("F1")), QStringLiteral("1234") + sep + QStringLiteral("5"));
    EXPECT_EQ(childText(d.root, QStringLiteral("F2")), QStringLiteral("-1") + sep + QStringLiteral("5E-6"));
    EXPECT_EQ(childText(d.root, QStringLiteral("F3")), QStringLiteral("1E20"));
    EXPECT_EQ(childText(d.root, QStringLiteral("D2")), QStringLiteral("2") + sep + QStringLiteral("000"));
    EXPECT_EQ(childText(d.root, QStringLiteral("D0")), QStringLiteral("3"));
    EXPECT_EQ(childText(d.root, QStringLiteral("DN")), QStringLiteral("1234.25"));
    EXPECT_EQ(childText(d.root, QStringLiteral("BT")), QStringLiteral("true"));
    // The GUID is stored in upper case with braces, although it was given in lower case.
    EXPECT_EQ(childText(d.root, QStringLiteral("G")), QStringLiteral("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}"));

    // Read back while the program runs with the other separator.
    const QChar other = sep == QLatin1Char('.') ? QLatin1Char(',') : QLatin1Char('.');
    // With the opposite separator active, the floats can be read correctly just by using the
    // separator taken from the file.
    TScopedDecimalSeparator scoped(other);
    const QChar fileSep = XMLReadDecimalSep(d.root);
    EXPECT_EQ(fileSep, sep);
    EXPECT_EQ(XMLReadString(d.root, QStringLiteral("S"), QString()), QStringLiteral("Søren  <&> \"x\""));
    EXPECT_EQ(XMLReadInteger(d.root, QStringLiteral("I"), 0), -2147483647 - 1);
    EXPECT_TRUE(XMLReadBool(d.root, QStringLiteral("BT"), false));
    EXPECT_FALSE(XMLReadBool(d.root, QStringLiteral("BF"), true));
    EXPECT_EQ(XMLReadChar(d.root, QStringLiteral("C"), QChar()), QChar(u'æ'));
    EXPECT_DOUBLE_EQ(XMLReadFloat(d.root, QStringLiteral("F1"), 0, fileSep), 1234.5);
    EXPECT_DOUBLE_EQ(XMLReadFloat(d.root, QStringLiteral("F2"), 0, fileSep), -1.5e-6);
    EXPECT_DOUBLE_EQ(XMLReadFloat(d.root, QStringLiteral("F3"), 0, fileSep), 1e20);
    // 0.1 + 0.2 lies one representable step above 0.3 and the comparison allows four, so this
    // holds whether or not the text was rounded.
    EXPECT_DOUBLE_EQ(XMLReadFloat(d.root, QStringLiteral("F4"), 0, fileSep), 0.3);
    EXPECT_DOUBLE_EQ(XMLReadFloat(d.root, QStringLiteral("D2"), 0, fileSep), 2.0);
    // 2.6 was written without decimals as "3", so the value read back is the rounded one.
    EXPECT_DOUBLE_EQ(XMLReadFloat(d.root, QStringLiteral("D0"), 0, fileSep), 3.0);
    EXPECT_DOUBLE_EQ(XMLReadFloat(d.root, QStringLiteral("DN"), 0, QLatin1Char('.')), 1234.25);
    EXPECT_EQ(XMLReadGUID(d.root, QStringLiteral("G")),
              QUuid(QStringLiteral("{3f2504e0-4f89-11d3-9a0c-0305e82c3301}")));
    // The old line must vanish, which shows that the reader replaces the list. The empty string in
    // the middle must stay as a line of its own.
    QStringList lines{QStringLiteral("old")};
    XMLReadStrings(d.root, QStringLiteral("L"), lines);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("a"), QString(), QStringLiteral("c")}));
    // Starts longer than the stored array, so a reader that did not shorten it would leave a
    // fourth element behind.
    TArrayOfInteger arr{7, 7, 7, 7};
    XMLReadIntArray(d.root, QStringLiteral("A"), arr);
    EXPECT_EQ(arr, (TArrayOfInteger{4, 0, 9}));
    TFontStyles fs;
    XMLReadFontStyle(d.root, QStringLiteral("FS"), fs);
    EXPECT_EQ(fs, (TFontStyles{TFontStyle::fsBold, TFontStyle::fsStrikeOut}));
    QByteArray bytes;
    EXPECT_TRUE(XMLReadStream(d.root, QStringLiteral("B"), bytes));
    EXPECT_EQ(bytes, QByteArray("\x00\x01\xff binary", 10));
}

INSTANTIATE_TEST_SUITE_P(BothSeparators, XMLUtilsSeparator, ::testing::Values(QLatin1Char('.'), QLatin1Char(',')));

TEST(XMLUtils, FloatWithCommaSeparatorReadsOnAnyLocale)
{
    Doc d;
    XMLWriteString(d.root, QStringLiteral("V"), QStringLiteral("1234,5"));
    for (QChar programSep : {QLatin1Char('.'), QLatin1Char(',')}) {
        TScopedDecimalSeparator scoped(programSep);
        EXPECT_DOUBLE_EQ(XMLReadFloat(d.root, QStringLiteral("V"), 0, QLatin1Char(',')), 1234.5);
        try {
            XMLReadFloat(d.root, QStringLiteral("V"), 0, QLatin1Char('.'));
            // Reached just when the call above did not throw; FAIL then leaves the test. A wrong
            // separator must raise an error, not return the default of 0.
            FAIL() << "no conversion error";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'1234,5' is not a valid floating point value"));
        }
    }
}

TEST(XMLUtils, IntegerArraysKeepZerosInPlace)
{
    // The zeros stand at the end, in the middle, at the start and alone. The twelve elements take
    // the index to 11, where names ordered as text would put Int10 before Int2.
    const std::vector<TArrayOfInteger> cases{{4, 0, 9}, {0, 0}, {0, 5}, {-3}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}};
    for (const auto &values : cases) {
        Doc d;
        XMLWriteIntArray(d.root, QStringLiteral("A"), values);
        d.Reparse();
        TArrayOfInteger back;
        XMLReadIntArray(d.root, QStringLiteral("A"), back);
        EXPECT_EQ(back, values);
    }
    // An empty array writes no node and reads back empty.
    Doc d;
    XMLWriteIntArray(d.root, QStringLiteral("A"), {});
    EXPECT_TRUE(XMLFindChildNode(d.root, QStringLiteral("A")).isNull());
    // Starts filled, so that the missing node must actively clear the array.
    TArrayOfInteger back{1};
    XMLReadIntArray(d.root, QStringLiteral("A"), back);
    EXPECT_TRUE(back.empty());
}

TEST(XMLUtils, IntegerArrayMissingElementIsZeroAndLengthIsBounded)
{
    Doc d;
    d.Reparse();
    ASSERT_TRUE(bool(d.doc.setContent(QByteArray("<Root><A><Length>3</Length><Int2>9</Int2><Int0>4</Int0></A>"
                                                 "<B><Length>2000000000</Length><Int0>1</Int0></B></Root>"))));
    // setContent has built a new tree, so the root must be fetched again.
    d.root = d.doc.documentElement();
    TArrayOfInteger a;
    XMLReadIntArray(d.root, QStringLiteral("A"), a);
    // Elements are found by name, not by position: Int2 comes before Int0 in the text, and the
    // absent Int1 becomes 0.
    EXPECT_EQ(a, (TArrayOfInteger{4, 0, 9}));
    TArrayOfInteger b;
    XMLReadIntArray(d.root, QStringLiteral("B"), b);
    // The claimed length of two billion is cut to 2, which here equals the number of child
    // elements of B. A tiny file thus cannot cause a huge allocation.
    EXPECT_EQ(b, (TArrayOfInteger{1, 0}));
}

TEST(XMLUtils, ReadersReturnDefaultsForMissingEmptyOrNullNodes)
{
    Doc d;
    XMLWriteString(d.root, QStringLiteral("E"), QString());
    d.Reparse();
    const QDomElement null;
    // Four combinations are tried: an empty or a missing node, under a real or a null parent. In
    // the file an empty value therefore cannot be told from an absent one.
    for (const QDomElement &parent : {d.root, null}) {
        for (const QString &name : {QStringLiteral("E"), QStringLiteral("Missing")}) {
            EXPECT_EQ(XMLReadString(parent, name, QStringLiteral("def")), QStringLiteral("def"));
            EXPECT_EQ(XMLReadInteger(parent, name, 42), 42);
            EXPECT_EQ(XMLReadByte(parent, name, 7), 7);
            EXPECT_TRUE(XMLReadBool(parent, name, true));
            EXPECT_EQ(XMLReadChar(parent, name, QLatin1Char('x')), QLatin1Char('x'));
            EXPECT_DOUBLE_EQ(XMLReadFloat(parent, name, 2.5, QLatin1Char('.')), 2.5);
            EXPECT_TRUE(XMLReadGUID(parent, name).isNull());
            QBuffer buf;
            buf.open(QIODevice::ReadWrite);
            buf.write("keep");
            EXPECT_FALSE(XMLReadStream(parent, name, buf));
            // A failed read leaves the target as it was, so callers must look at the return value
            // and not at the stream contents.
            EXPECT_EQ(buf.data(), QByteArray("keep"));
        }
    }
    // Writers on a null parent do nothing and do not crash.
    XMLWriteString(null, QStringLiteral("X"), QStringLiteral("y"));
    XMLWriteIntArray(null, QStringLiteral("X"), {1});
}

TEST(XMLUtils, BoolByteAndFirstChildRules)
{
    Doc d;
    const char *const texts[] = {"true", "TRUE", "False", "0", "-1", "2"};
    const bool expected[] = {true, true, false, false, true, true};
    for (int i = 0; i < 6; ++i)
        XMLWriteString(d.root, QStringLiteral("B%1").arg(i), QString::fromLatin1(texts[i]));
    // The default passed in is the opposite of the expected value, so a reader that fell back to
    // it would fail. The words match in any case, and of the numbers 0 is false while -1 and 2 are
    // true.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(XMLReadBool(d.root, QStringLiteral("B%1").arg(i), !expected[i]), expected[i]) << texts[i];

    XMLWriteInteger(d.root, QStringLiteral("Byte"), 258);
    // Just the low byte is kept: 258 - 256 = 2, without a range error.
    EXPECT_EQ(XMLReadByte(d.root, QStringLiteral("Byte"), 0), 2);

    XMLWriteInteger(d.root, QStringLiteral("Twice"), 1);
    XMLWriteInteger(d.root, QStringLiteral("Twice"), 2);
    // Writing a name twice adds a second element instead of replacing the first, and the reader
    // takes the first.
    EXPECT_EQ(XMLReadInteger(d.root, QStringLiteral("Twice"), 0), 1);

    XMLWriteString(d.root, QStringLiteral("Whole"), QStringLiteral("12.5"));
    EXPECT_EQ(XMLReadInteger(d.root, QStringLiteral("Whole"), 0), 12); // halves to even
    XMLWriteString(d.root, QStringLiteral("Whole2"), QStringLiteral("13,6"));
    EXPECT_EQ(XMLReadInteger(d.root, QStringLiteral("Whole2"), 0), 14);

    XMLWriteString(d.root, QStringLiteral("Bad"), QStringLiteral("abc"));
    // Defaults stand in for missing or empty text. Text that is present but cannot be converted
    // throws instead.
    EXPECT_THROW(XMLReadInteger(d.root, QStringLiteral("Bad"), 0), EConvertError);
    EXPECT_THROW(XMLReadBool(d.root, QStringLiteral("Bad"), false), EConvertError);
    EXPECT_THROW(XMLReadGUID(d.root, QStringLiteral("Bad")), EConvertError);
}

TEST(XMLUtils, FontStyleReadAddsToTheSet)
{
    Doc d;
    // Font styles share the form of a string list, and their names are matched without regard to
    // case.
    XMLWriteStrings(d.root, QStringLiteral("FS"), {QStringLiteral("FSITALIC")});
    TFontStyles s{TFontStyle::fsBold};
    XMLReadFontStyle(d.root, QStringLiteral("FS"), s);
    // Bold was in the set before the call and stays. A caller who wants exactly the stored styles
    // must pass an empty set.
    EXPECT_EQ(s, (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
    XMLReadFontStyle(d.root, QStringLiteral("Missing"), s);
    EXPECT_EQ(s, (TFontStyles{TFontStyle::fsBold, TFontStyle::fsItalic}));
}

TEST(XMLUtils, StreamsAreBase64In76ColumnLines)
{
    QByteArray data;
    for (int i = 0; i < 100; ++i)
        data.append(static_cast<char>(i * 37 + 11));
    QBuffer src(&data);
    src.open(QIODevice::ReadOnly);
    // Moves away from the start to show that the whole stream is written regardless of its
    // position, and that the position is put back to 17 afterwards.
    src.seek(17);
    Doc d;
    XMLWriteStream(d.root, QStringLiteral("S"), src);
    EXPECT_EQ(src.pos(), 17);
    const QString text = childText(d.root, QStringLiteral("S"));
    // 136 base64 characters in two lines: 76, CR LF, 60.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 76);
    EXPECT_EQ(lines[1].size(), 60);
    // 100 bytes make 34 groups of four characters, 136 in all. The single CR LF stands between the
    // lines, and none follows the last.
    EXPECT_EQ(text.size(), 76 + 2 + 60);
    EXPECT_EQ(QByteArray::fromBase64(text.toLatin1().replace("\r\n", "")), data);

    QBuffer dst;
    dst.open(QIODevice::ReadWrite);
    EXPECT_TRUE(XMLReadStream(d.root, QStringLiteral("S"), dst));
    EXPECT_EQ(dst.data(), data);

    // A stream of 0 bytes writes an element without text.
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    XMLWriteStream(d.root, QStringLiteral("Empty"), empty);
    EXPECT_FALSE(XMLFindChildNode(d.root, QStringLiteral("Empty")).isNull());
    EXPECT_TRUE(childText(d.root, QStringLiteral("Empty")).isEmpty());
}

TEST(Mime, EncodesLikeTheStandardAndDecodesLeniently)
{
    // The sizes lie around the line limit: 57 bytes fill exactly 76 characters, 58 start a second
    // line and 114 fill two. For 0 bytes the text is empty, but split still returns one empty
    // line, so last() is valid.
    for (int n : {0, 1, 2, 3, 56, 57, 58, 114, 1000}) {
        QByteArray data(n, '\0');
        for (int i = 0; i < n; ++i)
            data[i] = static_cast<char>((i * 131) ^ 0x5a);
        const QString text = MimeEncode(data);
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        for (int i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 76);
        EXPECT_LE(lines.last().size(), 76);
        EXPECT_FALSE(text.endsWith(QStringLiteral("\r\n")));
        EXPECT_EQ(text.toLatin1().replace("\r\n", ""), data.toBase64());
        EXPECT_EQ(MimeDecode(text), data);
        // Noise between the characters is skipped.
        QString noisy = text;
        noisy.replace(QStringLiteral("\r\n"), QStringLiteral(" \n\t"));
        noisy.insert(0, QStringLiteral("  "));
        EXPECT_EQ(MimeDecode(noisy), data);
    }
}

TEST(Mime, DecodesIntoTheStreamFromTheStartWithoutTruncating)
{
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    buf.write("0123456789");
    buf.seek(4);
    EXPECT_TRUE(MimeStringToStream(QStringLiteral("QUJD"), buf)); // "ABC"
    // Writing starts at offset 0 although the position was 4, and the three decoded bytes cover
    // "012" while the rest stays. A caller reusing a longer stream must shorten it first.
    EXPECT_EQ(buf.data(), QByteArray("ABC3456789"));
    EXPECT_EQ(buf.pos(), 4);
}

TEST(XMLUtils, DelimiterCharactersSurviveAFile)
{
    QDomElement root;
    QDomDocument doc = kv::xml::newDocument(QStringLiteral("Root"), &root);
    XMLWriteChar(root, QStringLiteral("Space"), QLatin1Char(' '));
    XMLWriteChar(root, QStringLiteral("Tab"), QLatin1Char('\t'));
    XMLWriteString(root, QStringLiteral("Blanks"), QStringLiteral("  "));
    QDomDocument back;
    // QDomDocument::setContent in its plain form, as in Doc::Reparse, drops text made of white
    // space alone. This test therefore goes through kv::xml::parseDocument, which must keep it.
    ASSERT_TRUE(kv::xml::parseDocument(doc.toByteArray(2), back));
    const QDomElement r = back.documentElement();
    // The default ';' differs from each stored character, so a lost blank or tab would be noticed.
    EXPECT_EQ(XMLReadChar(r, QStringLiteral("Space"), QLatin1Char(';')), QLatin1Char(' '));
    EXPECT_EQ(XMLReadChar(r, QStringLiteral("Tab"), QLatin1Char(';')), QLatin1Char('\t'));
    EXPECT_EQ(XMLReadString(r, QStringLiteral("Blanks"), QString()), QStringLiteral("  "));
    // Without a "DecimalSep" node the program-wide separator is assumed.
    TScopedDecimalSeparator comma(QLatin1Char(','));
    EXPECT_EQ(XMLReadDecimalSep(r), QLatin1Char(','));
}
