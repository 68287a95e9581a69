// LAS 2.0 well logs: the ~Well values (a unit after the period is no part of
// the value), the curves, and every data value of the real files; errors of
// the well, curve and data sections.
#include "SourceFilesFixture.h"
#include "TestUtils.h"
#include "kvSourceLAS.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

using kvtest::SourceFilesTest;

// Tests the splitting of a single line by itself, through a static function that needs no file.
TEST_F(SourceFilesTest, LASWellLineValues)
{
    // Text directly after the first period, up to a blank, is the unit. The value follows it and
    // ends before the colon, or at the line's end if there is none. "X.m 512345.5 : X COORDINATE"
    // has the unit "m" and gives "512345.5", while "X.  12" has no unit and gives "12". "WELL.m:"
    // has a unit but no value, so the result is empty. The value stays text as written, including
    // the zeros of "-999.250000".
    const std::pair<const char *, const char *> cases[] = {
        {"X.          512345.5 : X COORDINATE", "512345.5"},
        {"X.m 512345.5 : X COORDINATE", "512345.5"},
        {"Y   .M      6212000.25   : Y", "6212000.25"},
        {"NULL .        -999.250000 :", "-999.250000"},
        {"WELL    .       AAAAA_2            :WELL", "AAAAA_2"},
        {"WELL.  P-135   : WELL", "P-135"},
        {"WELL.m:", ""},
        {"X.  12", "12"},
    };
    for (const auto &[line, value] : cases)
        EXPECT_EQ(TekKvSourceLAS::WellLineValue(line), QString::fromLatin1(value)) << line;
}

namespace {

// The curve names and data rows of a LAS file, read here from its text.
struct TLasText
{
    QStringList curves;
    std::vector<QStringList> rows;
};

// A small reader that shares no code with TekKvSourceLAS, so a mistake in the source is not
// repeated in the expected values. It knows just what the test files need.
TLasText readLasText(const QString &AFile)
{
    TLasText t;
    QString section;
    // Latin-1 maps each byte to one character, so no byte of the file can fail to decode.
    for (const QString &raw : QString::fromLatin1(kvtest::readFile(AFile)).split('\n')) {
        // Also takes off the carriage return of files with Windows line ends.
        const QString line = raw.trimmed();
        if (line.startsWith('~')) {
            // Only the first letter after "~" decides, so "~Curve" and "~C" are the same section.
            section = line.mid(1, 1).toUpper();
            continue;
        }
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // A curve's name is the part before the first period: "GR.GAPI : gamma" gives "GR". Data
        // rows are split at runs of blanks, so columns padded to a width give no empty fields.
        if (section == "C")
            t.curves << line.section('.', 0, 0).trimmed();
        else if (section == "A")
            t.rows.push_back(line.split(QRegularExpression(" +"), Qt::SkipEmptyParts));
    }
    return t;
}

} // namespace

TEST_F(SourceFilesTest, LASRealFilesReadAsTheirText)
{
    const QString real = kvtest::sharedTestDataDir() + "/real/las/";
    for (const char *name : {"sample_2.0.las", "24034.LAS", "P-135_time.LAS", "example_1.las"}) {
        // The real files have no coordinates; a copy gets them (X with a unit).
        QString text = QString::fromLatin1(kvtest::readFile(real + name));
        ASSERT_FALSE(text.isEmpty()) << name;
        // The multiline option lets "^" match at the start of any line and not just at the start
        // of the text.
        const qsizetype w = text.indexOf(QRegularExpression("^~W", QRegularExpression::MultilineOption));
        ASSERT_GE(w, 0);
        const qsizetype eol = text.indexOf('\n', w);
        // Goes in right after the heading line, which puts the two lines inside the ~Well section
        // whatever follows it. X gets a unit and Y does not, so both forms are read.
        text.insert(eol + 1, "X   .m   512345.5 : X\nY   .    6212000.25 : Y\n");
        const QString copy = write(QString("w_%1").arg(QString::fromLatin1(name).replace('-', '_')), text.toLatin1());
        // Read from the copy, the same text that the source gets.
        const TLasText expected = readLasText(copy);

        TekKvSourceLAS s;
        s.SetSource(copy);
        kvtest::TAnswers answers;
        ASSERT_NO_THROW(s.SetOpen(true)) << name << answers.Texts.join('\n').toStdString();
        ASSERT_TRUE(s.Open()) << name;
        EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
        EXPECT_EQ(s.X(), "512345.5");
        EXPECT_EQ(s.Y(), "6212000.25");
        // Compared as a number, so it does not matter how many zeros the file writes after
        // -999.25.
        EXPECT_EQ(s.Null().toDouble(), -999.25);
        EXPECT_EQ(s.DataCols(), expected.curves) << name;
        EXPECT_EQ(s.DepthCol(), "DEPT");
        // Three fixed columns stand before the curves. The query below counts on this: curve k is
        // field k + 3, and field 1 is X.
        EXPECT_EQ(s.HeaderSL(), QStringList({"Well", "X", "Y"}) + expected.curves);

        auto q = s.GetQuery();
        ASSERT_TRUE(q);
        // The table name contains a period, as in "log.csv", and so needs the brackets.
        q->SQL() << "SELECT * FROM [" + s.CSVTableName() + "]";
        q->Open();
        // Fatal, because the loop indexes the expected rows by the rows of the query.
        ASSERT_EQ(q->RecordCount(), qint64(expected.rows.size())) << name;
        int r = 0;
        for (q->First(); !q->Eof(); q->Next(), ++r) {
            const QStringList &want = expected.rows[size_t(r)];
            ASSERT_EQ(q->FieldCount(), want.size() + 3);
            EXPECT_EQ(q->AsString(1), "512345.5");
            // Stops at the first wrong value, so that one shifted column does not give a failure
            // for every cell of a long log.
            for (int k = 0; k < want.size(); ++k)
                ASSERT_DOUBLE_EQ(q->AsFloat(k + 3), want[k].toDouble()) << name << " row " << r << " col " << k;
        }
    }
}

TEST_F(SourceFilesTest, LASWrittenFiles)
{
    // The base of the cases below, which each remove or change a piece of it. The replaced strings
    // must match this text exactly, or a case would quietly test the good file.
    const QByteArray good = "~Version\nVERS. 2.0 : CWLS LAS 2.0\nWRAP. NO : one line per depth step\n"
                            "~Well\nSTRT.m 100.0 :\nWELL. B-7 : WELL\nX.m 512345.5 : X\nY. 6212000 : Y\n"
                            "NULL. -999.25 : NULL\n"
                            "~Curve\n#MNEM.UNIT : DESCRIPTION\nDEPT.m : depth\nGR.GAPI : gamma\n"
                            "~A\n100.0  12.5\n100.5  -999.25\n";
    struct Case
    {
        const char *name;
        QByteArray text;
        const char *message; // empty: opens
        const char *firstRow;
    };
    // Without a WELL line the name "Well" is used and the file still opens. "onecurve" loses GR
    // and its values, leaving DEPT alone. In "tab" the first data row is the 15th line of the
    // file, so the number in the message counts from 1 and includes headings and comment lines.
    const Case cases[] = {
        {"good", good, "", "B-7;512345.5;6212000;100.0;12.5"},
        {"nowell", QByteArray(good).replace("WELL. B-7 : WELL\n", ""), "", "Well;512345.5;6212000;100.0;12.5"},
        {"onecurve", QByteArray(good).replace("GR.GAPI : gamma\n", "").replace("  12.5", "").replace("  -999.25", ""),
         "Less than two Curve descriptions were found in the ~Curve section of the LAS file", ""},
        {"tab", QByteArray(good).replace("100.0  12.5", "100.0\t12.5"),
         "Could not read data in line number 15: 100.0\t12.5. Make sure data are separated with spaces!", ""},
    };
    for (const Case &c : cases) {
        TekKvSourceLAS s;
        // All the files are called log.las and differ only in their folder.
        s.SetSource(write(QString("%1/log.las").arg(c.name), c.text));
        kvtest::TAnswers answers;
        // A case with a message must fail: the source shows the text, then throws, and no CSV file
        // remains.
        if (*c.message) {
            EXPECT_THROW(s.SetOpen(true), kv::EKvError) << c.name;
            ASSERT_FALSE(answers.Texts.isEmpty()) << c.name;
            EXPECT_EQ(answers.Texts[0], QString::fromLatin1(c.message)) << c.name;
            EXPECT_FALSE(QFileInfo::exists(s.CSVFileName()));
            continue;
        }
        ASSERT_NO_THROW(s.SetOpen(true)) << c.name;
        EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
        // The values reach the CSV file as they were written, "100.0" and not "100", with
        // semicolons between them.
        const QStringList lines = QString::fromUtf8(kvtest::readFile(s.CSVFileName())).split('\n');
        EXPECT_EQ(lines[0], "Well;X;Y;DEPT;GR");
        EXPECT_EQ(lines[1], QString::fromLatin1(c.firstRow));
        EXPECT_EQ(s.Null(), "-999.25");
    }
    // Values missing in ~Well: no dialog of the source's own; one error that
    // names every missing value and the line that adds it.
    struct Missing
    {
        const char *name;
        QByteArray text;
        const char *what;
        QStringList lines;
    };
    // The message goes on about the position where X or Y is missing. With NULL alone the sentence
    // ends right after the name, which the period in "NULL." checks.
    const Missing missing[] = {
        {"nox", QByteArray(good).replace("X.m 512345.5 : X\n", ""), "no value for X, so the position", {"X   .m"}},
        {"noxy",
         QByteArray(good).replace("X.m 512345.5 : X\nY. 6212000 : Y\n", ""),
         "no value for X and Y, so the position",
         {"X   .m", "Y   .m"}},
        {"nonull", QByteArray(good).replace("NULL. -999.25 : NULL\n", ""), "no value for NULL.", {"NULL."}},
        {"none",
         QByteArray(good).replace("X.m 512345.5 : X\nY. 6212000 : Y\nNULL. -999.25 : NULL\n", ""),
         "no value for X, Y and NULL, so the position",
         {"X   .m", "Y   .m", "NULL."}},
    };
    for (const Missing &c : missing) {
        TekKvSourceLAS s;
        s.SetSource(write(QString("%1/log.las").arg(c.name), c.text));
        kvtest::TAnswers answers;
        QString message;
        // Caught by hand because the text of the error is examined afterwards. An error of another
        // type is not caught here and fails the test.
        try {
            s.SetOpen(true);
            ADD_FAILURE() << c.name << " opened";
        } catch (const ELasWellSectionError &e) {
            message = e.Message();
        }
        // Unlike the errors above, this one is not shown by the source. It reaches the caller
        // through the exception alone.
        EXPECT_TRUE(answers.Texts.isEmpty()) << c.name << ": " << answers.Texts.join('\n').toStdString();
        EXPECT_TRUE(message.startsWith("The LAS file \"log.las\" cannot be read: its ~Well section has "))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.what))) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.endsWith("and add the file again.")) << message.toStdString();
        // The lines to add stand on lines of their own, indented by four blanks. The pasting test
        // below finds them by that indent.
        for (const QString &l : c.lines)
            EXPECT_TRUE(message.contains("\n    " + l)) << c.name << ": " << l.toStdString();
        EXPECT_FALSE(QFileInfo::exists(s.CSVFileName())) << c.name;
        EXPECT_FALSE(s.Open());
    }
    // The example lines of the message, pasted into the file, make it open.
    {
        const QString file =
            write("pasted/log.las", QByteArray(good).replace("X.m 512345.5 : X\nY. 6212000 : Y\n", ""));
        QString message;
        {
            // The block ends the first source before its file is changed and opened anew.
            TekKvSourceLAS s;
            s.SetSource(file);
            try {
                s.SetOpen(true);
            } catch (const ELasWellSectionError &e) {
                message = e.Message();
            }
        }
        QStringList pasted;
        // Collects the indented lines, which are the examples and nothing else: two here, for X
        // and Y.
        for (const QString &l : message.split('\n'))
            if (l.startsWith("    "))
                pasted << l.trimmed();
        ASSERT_EQ(pasted.size(), 2) << message.toStdString();
        QByteArray text = kvtest::readFile(file);
        // Placed right after the heading, so that the lines fall in the ~Well section.
        text.replace("~Well\n", "~Well\n" + pasted.join('\n').toLatin1() + '\n');
        kvtest::writeFile(file, text);
        TekKvSourceLAS s;
        s.SetSource(file);
        kvtest::TAnswers answers;
        ASSERT_NO_THROW(s.SetOpen(true)) << answers.Texts.join('\n').toStdString();
        // These are the example values of the message, with the two decimals it gives them. They
        // differ as text from the "512345.5" that was removed, so they can only come from the
        // pasted lines.
        EXPECT_EQ(s.X(), "512345.50");
        EXPECT_EQ(s.Y(), "6212000.00");
    }
    {
        QString wrapped =
            QString::fromLatin1(kvtest::readFile(kvtest::sharedTestDataDir() + "/real/las/sample_2.0_wrapped.las"));
        // The heading in the file ends with a blank, which the search text must have too. If the
        // coordinates were not added, the error about missing values would come first, and that
        // one shows no message.
        wrapped.replace("~WELL INFORMATION \n", "~WELL INFORMATION \nX. 1 :\nY. 2 :\n");
        TekKvSourceLAS s;
        s.SetSource(write("wrapped.las", wrapped.toLatin1()));
        kvtest::TAnswers answers;
        EXPECT_THROW(s.SetOpen(true), kv::EKvError);
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_TRUE(answers.Texts[0].startsWith("Could not read data in line number "))
            << answers.Texts[0].toStdString();
    }
}

// Two files of the same name in different folders must not share a conversion, while a second
// source of one file must.
TEST_F(SourceFilesTest, LASConversionsAreKeyedPerFile)
{
    // Headings of one letter are enough, and the file opens without a ~Version section.
    const QByteArray a = "~W\nX. 1 :\nY. 2 :\nNULL. -999 :\n~C\nDEPT.m :\nV. :\n~A\n1 10\n";
    const QString one = write("one/log.las", a);
    // Differs from the first file in one data value, so a mix-up of the two conversions would show
    // in the row.
    const QString two = write("two/log.las", QByteArray(a).replace("1 10", "1 20"));
    TekKvSourceLAS s1, s2;
    s1.SetSource(one);
    s2.SetSource(two);
    s1.SetOpen(true);
    s2.SetOpen(true);
    EXPECT_NE(s1.CSVFileName(), s2.CSVFileName());
    EXPECT_EQ(s1.CSVTableName(), "log.csv");
    // The 20 is found only in the second file, so this CSV was made from it and not taken over
    // from the first.
    EXPECT_TRUE(QString::fromUtf8(kvtest::readFile(s2.CSVFileName())).contains("1;20"));
    // A second open reuses the file, and still reads the well section.
    const QDateTime made = QFileInfo(s1.CSVFileName()).lastModified();
    TekKvSourceLAS again;
    again.SetSource(one);
    again.SetOpen(true);
    EXPECT_EQ(QFileInfo(again.CSVFileName()).lastModified(), made);
    // These come from the LAS header, which has to be read even when the CSV file is already
    // there.
    EXPECT_EQ(again.X(), "1");
    EXPECT_EQ(again.DepthCol(), "DEPT");
}
