// Colour files (.clr written and read, .lvl read) and the XML form of scales.
#include "qmColorScale.h"

#include "TestUtils.h"
#include "kvFormatSettings.h"
#include "qmUtils.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Collects the text of message dialogs for as long as the object lives. The handler captures this,
// so the object has to stay at one address and must be destroyed before its message list can go
// away.
struct ColorScaleFilesMessageCatcher
{
    ColorScaleFilesMessageCatcher()
    {
        // SetMessageDlgHandler hands back the handler it replaces. Keeping that one lets the
        // destructor put it back, so later tests don't call a lambda whose object is gone.
        old = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return TModalResult::mrOk;
        });
    }
    ~ColorScaleFilesMessageCatcher() { SetMessageDlgHandler(old); }
    QStringList messages;
    TMessageDlgHandler old;
};

} // namespace

TEST(ColorScaleFilesTest, TerrainRoundTripsThroughAClrFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("terrain.clr");
    TqmColorScale s;
    s.InitPredefined("Terrain");
    s.SaveAs(path);
    // Saving renames the scale to the bare file name, without the folder.
    EXPECT_EQ(s.Name(), "terrain.clr");

    const QByteArray bytes = kvtest::readFile(path);
    const QList<QByteArray> lines = bytes.split('\n');
    // The header and 21 nodes make 22 lines. Splitting at each line feed gives one more piece, the
    // empty one after the last line end.
    ASSERT_EQ(lines.size(), 23); // 22 lines, each ended by CR LF
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(lines[0], "ColorMap 1 1\r");
    EXPECT_EQ(lines[1], "     0.00000   0 128 192\r");
    // The value is right-aligned in 12 characters and each of the three colour parts in 4, so 12 +
    // 3 * 4 = 24, and the CR makes 25.
    for (int i = 1; i <= 21; ++i)
        EXPECT_EQ(lines[i].size(), 25) << i; // 24 characters and CR

    TqmColorScale back;
    // Both flags are set before Open to show that reading a .clr file replaces the nodes and the
    // name but leaves the flags alone.
    back.SetDiscrete(true);
    back.SetShowLog(true);
    back.Open(path);
    EXPECT_EQ(back.Name(), "terrain.clr");
    EXPECT_TRUE(back.Discrete());
    EXPECT_TRUE(back.ShowLog());
    // The scales differ in Discrete here, so this also shows that the comparison ignores that
    // flag.
    EXPECT_TRUE(back.IdenticalTo(&s));
    EXPECT_EQ(back.ColorNodes().Count(), 21);
}

// Values too wide for the 12-character column push the colours to the right: -123456.25000 takes
// 13 characters. The reader therefore has to split at blanks and not at fixed columns.
TEST(ColorScaleFilesTest, WideValuesStillReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("wide.clr");
    TqmColorScale s;
    s.ColorNodes().AddNew(-2000, kv::rgbColor(0, 0, 128));
    s.ColorNodes().AddNew(-123456.25, kv::rgbColor(1, 2, 3));
    s.ColorNodes().AddNew(12345678.5, kv::rgbColor(255, 255, 255));
    // The nodes were added out of order, and the expected lines below are ascending. Reading a
    // file sorts too, so both scales end up in the same order.
    s.Sort();
    s.SaveAs(path);
    const QList<QByteArray> lines = kvtest::readFile(path).split('\n');
    EXPECT_EQ(lines[1], "-123456.25000   1   2   3\r");
    EXPECT_EQ(lines[2], " -2000.00000   0   0 128\r");
    EXPECT_EQ(lines[3], "12345678.50000 255 255 255\r");
    TqmColorScale back;
    back.Open(path);
    EXPECT_TRUE(back.IdenticalTo(&s));
    // Exact comparison works because .5 has an exact binary form and five decimals lose nothing of
    // it.
    EXPECT_EQ(back.ColorNodes()[2]->Value(), 12345678.5);
}

TEST(ColorScaleFilesTest, ClrReadingSortsAndSkipsOddLines)
{
    TqmColorScale s;
    s.Open(kvtest::dataDir() + "/colour/descending.clr");
    EXPECT_EQ(s.Name(), "descending.clr");
    // 100 white; 50,5 (comma) and 50.5 keep the file's order; 0 black.
    // Lines with 5 or 3 fields, non-numeric colours and comments are skipped.
    ASSERT_EQ(s.ColorNodes().Count(), 4);
    // The file runs from high to low, so its last value, 0, comes first after the sort.
    EXPECT_EQ(s.ColorNodes()[0]->Value(), 0);
    EXPECT_EQ(s.ColorNodes()[1]->Value(), 50.5);
    // Both spellings of 50.5 give equal values, so only a stable sort keeps (1, 2, 3) ahead of (4,
    // 5, 6).
    EXPECT_EQ(s.ColorNodes()[1]->Color(), kv::rgbColor(1, 2, 3));
    EXPECT_EQ(s.ColorNodes()[2]->Color(), kv::rgbColor(4, 5, 6));
    EXPECT_EQ(s.ColorNodes()[3]->Color(), clWhite);
}

TEST(ColorScaleFilesTest, LevelFiles)
{
    TqmColorScale s;
    s.Open(kvtest::dataDir() + "/colour/levels.lvl");
    EXPECT_EQ(s.Name(), "levels.lvl");
    ASSERT_EQ(s.ColorNodes().Count(), 4); // "Mauve" and the empty line are skipped
    EXPECT_EQ(s.ColorNodes()[0]->Value(), 0);
    EXPECT_EQ(s.ColorNodes()[0]->Color(), kv::rgbColor(0, 128, 255));
    EXPECT_EQ(s.ColorNodes()[1]->Value(), 10);
    EXPECT_EQ(s.ColorNodes()[1]->Color(), kv::rgbColor(51, 0, 204));
    EXPECT_EQ(s.ColorNodes()[2]->Value(), 25.5);
    EXPECT_EQ(s.ColorNodes()[2]->Color(), kv::rgbColor(0, 204, 255));
    EXPECT_EQ(s.ColorNodes()[3]->Value(), 30);
    // A component above 255 keeps only its low eight bits: 300 - 256 = 44.
    EXPECT_EQ(s.ColorNodes()[3]->Red(), 44); // R300
    EXPECT_EQ(s.ColorNodes()[3]->Blue(), 7);

    // Only quoted fields count, starting from 0. The bare 1 is passed over, "a" is 0, "b" is 1,
    // and the colour text is 2. With too few fields the result is an empty string.
    EXPECT_EQ(GetQuotedField(R"(1 "a" "b" "R1 G2 B3" "c")", 2), "R1 G2 B3");
    EXPECT_EQ(GetQuotedField(R"(1 "a" "b")", 2), "");
    int v = 0;
    // One opening quote and the component letter may stand before the digits. Another letter, as
    // in x12, makes the call return false.
    EXPECT_TRUE(ParseColorComponent("\"B255", v));
    EXPECT_EQ(v, 255);
    EXPECT_FALSE(ParseColorComponent("x12", v));
}

TEST(ColorScaleFilesTest, OpenRefusesOtherExtensionsAndIgnoresMissingFiles)
{
    QTemporaryDir dir;
    const QString txt = dir.filePath("scale.txt");
    // The content has the form of a .clr file, so the refusal can only come from the extension.
    ASSERT_TRUE(kvtest::writeFile(txt, "ColorMap 1 1\r\n0 1 2 3\r\n"));
    TqmColorScale s;
    s.InitPredefined("TEM Gates");
    ColorScaleFilesMessageCatcher catcher;
    s.Open(txt);
    EXPECT_EQ(catcher.messages, QStringList{"Unknown file format: " + txt});
    EXPECT_EQ(s.Name(), "TEM Gates");
    EXPECT_EQ(s.ColorNodes().Count(), 3);
    // A missing file is passed over silently: the message count stays at 1 and the scale keeps its
    // three nodes.
    s.Open(dir.filePath("missing.clr"));
    EXPECT_EQ(catcher.messages.size(), 1);
    EXPECT_EQ(s.ColorNodes().Count(), 3);
    // The folder doesn't exist, so the file can't be created. The name must change only after a
    // successful write, which the next check relies on.
    EXPECT_THROW(s.SaveAs(dir.filePath("no/folder/x.clr")), EColorScaleFileError);
    EXPECT_EQ(s.Name(), "TEM Gates");
}

TEST(ColorScaleXmlTest, SavesEveryNodeInOrderAndReadsBack)
{
    for (QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        // SaveXML takes no separator and follows the global one set here for this pass, while
        // LoadXML is told which one to expect.
        TScopedDecimalSeparator scoped(sep);
        QDomDocument doc;
        QDomElement root = doc.createElement("Root");
        doc.appendChild(root);
        TqmColorScale s;
        s.InitPredefined("Terrain 0-100 (blue sea)");
        s.SetLogarithmic(true);
        s.ColorNodes()[5]->SetValue(1.234567);
        s.SaveXML(doc, root, "ColorScale");
        const QDomElement node = root.firstChildElement("ColorScale");
        ASSERT_FALSE(node.isNull());
        QStringList names;
        for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            names << e.tagName();
        // Five elements describe the scale, then each of the 22 nodes adds a colour and a value: 5
        // + 2 * 22 = 49.
        ASSERT_EQ(names.size(), 5 + 44);
        EXPECT_EQ(names.mid(0, 7),
                  QStringList({"Name", "Discrete", "Logarithmic", "ShowLog", "ColorCount", "CSColor0", "CSValue0"}));
        EXPECT_EQ(names.last(), "CSValue21");
        EXPECT_EQ(node.firstChildElement("ColorCount").text(), "22");
        // Red sits in the low byte and blue in the third: 0 + 128 * 256 + 192 * 65536 = 12615680.
        EXPECT_EQ(node.firstChildElement("CSColor0").text(), "12615680");
        EXPECT_EQ(node.firstChildElement("CSValue1").text(), QString("0") + sep + "10000");

        TqmColorScale back;
        back.LoadXML(doc, root, "ColorScale", sep);
        EXPECT_EQ(back.Name(), "Terrain 0-100 (blue sea)");
        EXPECT_TRUE(back.Logarithmic());
        EXPECT_FALSE(back.Discrete());
        ASSERT_EQ(back.ColorNodes().Count(), 22);
        EXPECT_NEAR(back.ColorNodes()[5]->Value(), 1.23457, 1e-12); // 5 decimals
        EXPECT_EQ(back.ColorNodes()[21]->Color(), kv::rgbColor(0, 80, 250));
    }
}

TEST(ColorScaleXmlTest, CountZeroKeepsNodesAndMissingPartsTakeDefaults)
{
    QDomDocument doc;
    doc.setContent(
        QStringLiteral("<Root><CS><Name>Mine</Name><Discrete>true</Discrete><ColorCount>0</ColorCount></CS>"
                       "<CS2><ColorCount>2</ColorCount><CSColor0>255</CSColor0><CSValue1>7,5</CSValue1></CS2></Root>"));
    const QDomElement root = doc.documentElement();
    TqmColorScale s;
    s.InitPredefined("TEM Gates");
    s.SetShowLog(true);
    s.LoadXML(doc, root, "CS", QLatin1Char(','));
    EXPECT_EQ(s.Name(), "Mine");
    EXPECT_TRUE(s.Discrete());
    EXPECT_TRUE(s.ShowLog()); // missing child keeps the flag
    EXPECT_EQ(s.ColorNodes().Count(), 3);

    // When the named element is absent, LoadXML returns without touching the scale, so the name
    // from the previous load stays.
    s.LoadXML(doc, root, "Missing", QLatin1Char(','));
    EXPECT_EQ(s.Name(), "Mine");

    s.LoadXML(doc, root, "CS2", QLatin1Char(','));
    // A missing Name empties the name, unlike a missing flag, which keeps its old state.
    EXPECT_EQ(s.Name(), "");
    ASSERT_EQ(s.ColorNodes().Count(), 2);
    EXPECT_EQ(s.ColorNodes()[0]->Value(), 0); // missing value: its index
    EXPECT_EQ(s.ColorNodes()[0]->Color(), clRed);
    EXPECT_EQ(s.ColorNodes()[1]->Value(), 7.5);
    EXPECT_EQ(s.ColorNodes()[1]->Color(), 0); // missing colour: black
}

TEST(ColorScaleXmlTest, HugeCountIsBoundedByTheDocument)
{
    QDomDocument doc;
    doc.setContent(
        QStringLiteral("<Root><CS><ColorCount>2147483647</ColorCount><CSColor0>255</CSColor0>"
                       "<CSValue0>1.5</CSValue0><CSColor1>65280</CSColor1><CSValue1>9</CSValue1></CS></Root>"));
    TqmColorScale s;
    s.LoadXML(doc, doc.documentElement(), "CS", QLatin1Char('.'));
    // No more nodes than the node has elements; the stored ones come first.
    ASSERT_GE(s.ColorNodes().Count(), 2);
    // The element has five children, ColorCount included, and that is the upper bound. Looping to
    // the stored count would mean over two billion nodes.
    EXPECT_LE(s.ColorNodes().Count(), 5);
    EXPECT_EQ(s.ColorNodes()[0]->Value(), 1.5);
    EXPECT_EQ(s.ColorNodes()[0]->Color(), clRed);
    EXPECT_EQ(s.ColorNodes()[1]->Value(), 9);
    EXPECT_EQ(s.ColorNodes()[1]->Color(), clLime);
}
