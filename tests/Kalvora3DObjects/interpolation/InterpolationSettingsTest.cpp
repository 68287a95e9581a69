// Interpolation settings: the "InterpolationSettings" node, the side-car
// file, the region list text, copying and comparing, summaries and the data
// transforms.
#include "TestAnswers.h"
#include "kvFormatSettings.h"
#include "kvErrors.h"
#include "kvInterpolation.h"
#include "kvInterpolationRuns.h"
#include "kvKalvoraGlobal.h"
#include "qmUtils.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Gives each test a program object and a temporary folder of its own, so settings files of one
// test cannot be seen by another.
class InterpolationSettingsTest : public ::testing::Test
{
protected:
    InterpolationSettingsTest()
        : Global(std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Temp.path()))
    {
    }
    // Must stay above Global. Members are built in the order of declaration and destroyed in
    // reverse, so the folder exists when its path is passed on and is removed after the program
    // object has gone.
    QTemporaryDir Temp;
    std::unique_ptr<TekKalvoraGlobal> Global;
};

// Puts the settings under a new root element and returns that root, the level LoadXML expects as
// well. ADoc has to be empty, as a document has one root. The result is a handle into ADoc, not a
// copy.
QDomElement SaveNode(const TekKalvoraInterpolation &AI, QDomDocument &ADoc)
{
    QDomElement root = ADoc.createElement(QStringLiteral("Object"));
    ADoc.appendChild(root);
    AI.SaveXML(ADoc, root);
    return root;
}

// A missing key and an empty one both give an empty string. Tests that must tell them apart look
// at isNull of the element instead.
QString Key(const QDomElement &ARoot, const char *AName)
{
    return ARoot.firstChildElement(QStringLiteral("InterpolationSettings"))
        .firstChildElement(QString::fromLatin1(AName))
        .text();
}

} // namespace

TEST_F(InterpolationSettingsTest, NewSettingsWriteTheirDefaults)
{
    // The comma shows that numbers follow the program's separator when saved: the exponent 2
    // becomes "2,00", and the separator itself is stored under DecimalSep.
    TScopedDecimalSeparator comma(QLatin1Char(','));
    TekKalvoraInterpolation i(Temp.path());
    QDomDocument doc;
    const QDomElement root = SaveNode(i, doc);
    struct Case
    {
        const char *Key;
        QString Text;
    } cases[] = {
        {"InterpolationType", QStringLiteral("0")}, {"KrigingType", QStringLiteral("1")},
        {"IDWExponent", QStringLiteral("2,00")},    {"SearchRadX", QStringLiteral("500")},
        {"SearchRadZ", QStringLiteral("50")},       {"GridNumCellsX", QStringLiteral("101")},
        {"RegionConstraints", QString()},           {"DecimalSep", QStringLiteral(",")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Key(root, c.Key), c.Text) << c.Key;
    TekKalvoraInterpolation back(Temp.path());
    // Moved off its default first, so the -1e21 checked below can come from nowhere but the loaded
    // node.
    back.SearchTrimLower = 0;
    back.LoadXML(doc, root);
    EXPECT_EQ(back.SearchTrimLower, -1e21);
    EXPECT_EQ(back.SearchTrimUpper, 1e21);
    // Checked with isNull because the text of these nodes may be empty. The kriging nodes are
    // written too, although these settings have no kriging object.
    for (const char *a : {"Algorithm_2DIDW", "Algorithm_2DKriging", "Algorithm_3DKriging", "Algorithm_3DNN"})
        EXPECT_FALSE(root.firstChildElement(QStringLiteral("InterpolationSettings"))
                         .firstChildElement(QString::fromLatin1(a))
                         .isNull());
}

TEST_F(InterpolationSettingsTest, SideCarFileNames)
{
    // The last dot is dropped, the extension is joined to the base name and .xml is added. So
    // "x.y.asc" gives "x.yasc.xml", and grids that differ only in extension, such as a.grd and
    // a.asc, do not share a side-car. The case of the extension is kept.
    struct Case
    {
        QString Grid, SideCar;
    } cases[] = {
        {QStringLiteral("/d/a.grd"), QStringLiteral("/d/agrd.xml")},
        {QStringLiteral("/d/a.GRD"), QStringLiteral("/d/aGRD.xml")},
        {QStringLiteral("/d/layer.grd3"), QStringLiteral("/d/layergrd3.xml")},
        {QStringLiteral("/d/noext"), QStringLiteral("/d/noext.xml")},
        {QStringLiteral("/d/x.y.asc"), QStringLiteral("/d/x.yasc.xml")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetInterpolationSettingsFileName(c.Grid), c.SideCar) << c.Grid.toStdString();
}

TEST_F(InterpolationSettingsTest, SideCarRoundTripAndSettingsText)
{
    const QString grid = Temp.filePath(QStringLiteral("top.grd"));
    QStringList none;
    // Nothing has been saved for this grid yet. GetSettings then neither throws nor leaves the
    // list empty, but answers with the single line "Unknown".
    TekKalvoraInterpolation(Temp.path()).GetSettings(grid, none);
    EXPECT_EQ(none, QStringList{QStringLiteral("Unknown")});

    TekKalvoraInterpolation a(Temp.path());
    a.InterpolationType = TekInterpolationType::it2DNN;
    a.IDWQuadrantCount = 8;
    a.SourceDisplayName = QStringLiteral("Points");
    a.SetPointDataInfo(QStringLiteral("ValueMode=Z;ValueName=Top"));
    a.SaveXML(grid);
    EXPECT_TRUE(QFile::exists(Temp.filePath(QStringLiteral("topgrd.xml"))));
    // A name that already ends in .xml is used as it stands. With the rule for grids it would have
    // become "settingsxml.xml".
    a.SaveXML(Temp.filePath(QStringLiteral("settings.xml")));
    EXPECT_TRUE(QFile::exists(Temp.filePath(QStringLiteral("settings.xml"))));

    // Set after saving and before GetSettings, because the lines are formatted with the separator
    // in force at that moment: the count 8 is expected as "8.00".
    TScopedDecimalSeparator dot(QLatin1Char('.'));
    TekKalvoraInterpolation b(Temp.path());
    QStringList lines;
    // Besides filling the lines, this loads the side-car into b. That is why ValueMode and
    // ValueName can be asked of b afterwards.
    b.GetSettings(grid, lines);
    EXPECT_EQ(lines.value(0), QStringLiteral("Interpolation Type: 2D Nearest Neighbor"));
    EXPECT_EQ(lines.value(1), QStringLiteral("Source Object Name: Points"));
    EXPECT_EQ(lines.value(3), QStringLiteral("Point Data Info: ValueMode=Z;ValueName=Top"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Quadrant Count: 8.00")));
    // Both values are split out of the one stored text "ValueMode=Z;ValueName=Top", so loading has
    // to parse that text and not just keep it.
    EXPECT_EQ(b.ValueMode(), QStringLiteral("Z"));
    EXPECT_EQ(b.ValueName(), QStringLiteral("Top"));
}

TEST_F(InterpolationSettingsTest, MissingKeysKeepCurrentValues)
{
    QDomDocument doc;
    // The DecimalSep key tells how to read the other numbers of the node, so "12,5" becomes 12.5
    // whatever separator the program uses.
    doc.setContent(QByteArray("<Object><InterpolationSettings><DecimalSep>,</DecimalSep>"
                              "<SearchRadX>12,5</SearchRadX></InterpolationSettings></Object>"));
    TekKalvoraInterpolation i(Temp.path());
    // Neither this key nor the region list is in the node. Loading changes what it finds and does
    // not reset the rest first, so 77 and the region must still be there.
    i.SearchRadZ = 77;
    i.AddRegionConstraint(QUuid::createUuid(), QStringLiteral("kept"), 0, -999);
    i.LoadXML(doc, doc.documentElement());
    EXPECT_EQ(i.SearchRadX, 12.5);
    EXPECT_EQ(i.SearchRadZ, 77);
    EXPECT_EQ(i.RegionList().size(), 1u); // an absent list leaves the list
}

TEST_F(InterpolationSettingsTest, RegionListsKeepNamesAndValuesAcrossLocales)
{
    const QUuid g1 = QUuid::createUuid(), g2 = QUuid::createUuid();
    // The names hold what could break the list text: the semicolon that separates items, double
    // quotes, blanks and an empty name. Writer and reader use different separators in the first
    // two cases and the comma on both sides in the third.
    struct Case
    {
        QString Name1, Name2;
        QChar WriteSep, ReadSep;
    } cases[] = {
        {QStringLiteral("North; part"), QStringLiteral("Lake \"Blue\""), QLatin1Char(','), QLatin1Char('.')},
        {QStringLiteral("plain"), QStringLiteral("two words"), QLatin1Char('.'), QLatin1Char(',')},
        {QStringLiteral(";;"), QString(), QLatin1Char(','), QLatin1Char(',')},
    };
    for (const Case &c : cases) {
        TekKalvoraInterpolation a(Temp.path());
        a.AddRegionConstraint(g1, c.Name1, RegionTypeLimit, -999);
        a.AddRegionConstraint(g2, c.Name2, RegionTypeFixed, 12.5);
        a.AddRegionConstraint(g1, QStringLiteral("again"), RegionTypeBlank, 1); // same region: ignored
        QDomDocument doc;
        {
            // Limited to the save, so the reading separator below is set on its own and the two
            // never overlap.
            TScopedDecimalSeparator w(c.WriteSep);
            SaveNode(a, doc);
        }
        // The value inside the list is written with a point even when the program uses a comma, as
        // in the first and third case. The list can therefore be read back without knowing the
        // writer's separator.
        EXPECT_TRUE(Key(doc.documentElement(), "RegionConstraints").contains(QStringLiteral(";12.5;")));
        TScopedDecimalSeparator r(c.ReadSep);
        TekKalvoraInterpolation b(Temp.path());
        b.LoadXML(doc, doc.documentElement());
        // Three regions were added but two are expected: the third call repeats g1 and changes
        // neither the name nor the type of the first entry. Stops here on a mismatch, since the
        // lines below index the list.
        ASSERT_EQ(b.RegionList().size(), 2u) << c.Name1.toStdString();
        EXPECT_EQ(b.RegionList()[0]->RegionID, g1);
        EXPECT_EQ(b.RegionList()[0]->RegionName, c.Name1);
        EXPECT_EQ(b.RegionList()[0]->RegionValue, -999);
        EXPECT_EQ(b.RegionList()[1]->RegionName, c.Name2);
        EXPECT_EQ(b.RegionList()[1]->RegionType, RegionTypeFixed);
        EXPECT_EQ(b.RegionList()[1]->RegionValue, 12.5);
    }
    // A list written by older versions: plain items, the writer's separator.
    TekKalvoraInterpolation old(Temp.path());
    // Each region takes four items, GUID, name, type and value, each closed by a semicolon. This
    // form has the value in the writer's locale, so the separator must be passed along to turn
    // "12,5" into 12.5.
    old.SetRegionListText(g1.toString() + QStringLiteral(";A;0;-999;") + g2.toString() + QStringLiteral(";B;2;12,5;"),
                          QLatin1Char(','));
    ASSERT_EQ(old.RegionList().size(), 2u);
    EXPECT_EQ(old.RegionList()[1]->RegionValue, 12.5);
    // The callback decides for each region: returning false removes the entry, returning true
    // keeps it under the name left in the reference. It refuses g1, so one entry remains, renamed.
    old.ResynchronizeRegionConstraint([&](const QUuid &id, QString &name) {
        name = QStringLiteral("renamed");
        return id == g2;
    });
    ASSERT_EQ(old.RegionList().size(), 1u);
    EXPECT_EQ(old.RegionList()[0]->RegionName, QStringLiteral("renamed"));
}

TEST_F(InterpolationSettingsTest, IdenticalToComparesTheRunSettingsOnly)
{
    // Identical holds the expected verdict after one change. The target file and the search radius
    // count as run settings; the group name and the region list do not, so differences there are
    // not noticed by IdenticalTo.
    struct Case
    {
        const char *What;
        std::function<void(TekKalvoraInterpolation &)> Change;
        bool Identical;
    } cases[] = {
        {"file name", [](TekKalvoraInterpolation &i) { i.FileName = QStringLiteral("x.grd"); }, false},
        {"radius", [](TekKalvoraInterpolation &i) { i.SearchRadY = 501; }, false},
        {"group", [](TekKalvoraInterpolation &i) { i.GroupNodeName = QStringLiteral("g"); }, true},
        {"regions",
         [](TekKalvoraInterpolation &i) { i.AddRegionConstraint(QUuid::createUuid(), QStringLiteral("r"), 0, 1); },
         true},
    };
    for (const Case &c : cases) {
        TekKalvoraInterpolation a(Temp.path()), b(Temp.path());
        // Starts from an equal pair and confirms it, so the verdict after Change depends on that
        // single field.
        b.Assign(&a);
        EXPECT_TRUE(a.IdenticalTo(&b));
        c.Change(b);
        EXPECT_EQ(a.IdenticalTo(&b), c.Identical) << c.What;
    }
}

TEST_F(InterpolationSettingsTest, SummaryMemoryLine)
{
    // The size in the unit that suits it, with the decimal separator of the settings.
    struct Case
    {
        TekInterpolationType Type;
        QChar Decimal;
        const char *Text;
    } cases[] = {{TekInterpolationType::it2DIDW, QLatin1Char('.'), "Memory: 40 KB"},
                 {TekInterpolationType::it3DIDW, QLatin1Char('.'), "Memory: 3.9 MB"},
                 {TekInterpolationType::it3DIDW, QLatin1Char(','), "Memory: 3,9 MB"}};
    for (const Case &c : cases) {
        // Has to be in force when GetSummary runs, because the size is turned into text there.
        TScopedDecimalSeparator decimal(c.Decimal);
        TekKalvoraInterpolation i(Temp.path());
        i.InterpolationType = c.Type;
        QStringList lines;
        i.GetSummary(lines);
        // The memory line closes the summary, so a line added after it would make this check fail.
        EXPECT_EQ(lines.last(), QString::fromLatin1(c.Text));
    }
}

TEST_F(InterpolationSettingsTest, Log10RefusesValuesAtOrBelowZero)
{
    // The transform is all or nothing. In the second case 10 and 100 could be transformed, but the
    // zero between them leaves all three values as they were.
    struct Case
    {
        std::vector<double> Values;
        bool Applied;
        int Questions;
    } cases[] = {
        {{10, 100, 0.1}, true, 0},
        {{10, 0, 100}, false, 1},
        {{10, -5}, false, 1},
    };
    for (const Case &c : cases) {
        // Answers Yes to whatever is asked. Even so the transform is refused in the second and
        // third case, so the answer does not override the rule.
        kvtest::TAnswers ask(TModalResult::mrYes);
        TekKalvoraInterpolation i(Temp.path());
        for (double v : c.Values)
            i.Coords()->AddNew(0, 0, 0, v);
        // The return value tells whether the values were changed, so a caller can see a refusal
        // without looking at the points.
        EXPECT_EQ(i.ApplyDataTransform(DataTransformLog10), c.Applied);
        EXPECT_EQ(ask.Texts.size(), c.Questions);
        // The points were added to Coords but are read through CoordsAll, with no RebuildCoordsAll
        // in this test. CoordsAll must be filled by the time the transform returns, after a
        // refusal too.
        ASSERT_EQ(i.CoordsAll()->Count(), static_cast<int>(c.Values.size()));
        // In the first case 10, 100 and 0.1 become 1, 2 and -1, in the order of adding. After a
        // refusal the untouched inputs are expected.
        for (int k = 0; k < i.CoordsAll()->Count(); ++k)
            EXPECT_DOUBLE_EQ(i.CoordsAll()->GetItem(k)->Value(), c.Applied
                                                                     ? std::log10(c.Values[static_cast<size_t>(k)])
                                                                     : c.Values[static_cast<size_t>(k)]);
        // The recorded transform must match the state of the values: after a refusal it stays at
        // none, otherwise the settings would claim logarithms for plain data.
        EXPECT_EQ(i.DataTransform(), c.Applied ? DataTransformLog10 : DataTransformNone);
    }
}

TEST_F(InterpolationSettingsTest, ExportCoordsReportsOnlyAWrittenFile)
{
    TekKalvoraInterpolation i(Temp.path());
    i.Coords()->AddNew(1, 2, 3, 4);
    // An empty file name stands for a file dialog that was cancelled. The export then ends without
    // a message, since nothing was written.
    struct Case
    {
        QString FileName;
        int Messages;
    } cases[] = {{Temp.filePath(QStringLiteral("pts.csv")), 1}, {QString(), 0}};
    for (const Case &c : cases) {
        kvtest::TAnswers ask(TModalResult::mrOk);
        // The answer must be in place before ExportCoords, which asks for the file name while it
        // runs.
        ask.SetFileName(c.FileName);
        i.ExportCoords();
        EXPECT_EQ(ask.Texts.size(), c.Messages);
        if (c.Messages) {
            EXPECT_EQ(ask.Texts.first(), QStringLiteral("Export complete: ") + c.FileName);
            EXPECT_TRUE(QFile::exists(c.FileName));
        }
    }
}

TEST_F(InterpolationSettingsTest, KrigingNodesSurviveLoadSaveAndCount)
{
    QDomDocument doc;
    // This program has no kriging object that could interpret the Model node. The settings must
    // carry it along from load to save, or a saved file would lose its variogram.
    doc.setContent(QByteArray("<Object><InterpolationSettings><InterpolationType>1</InterpolationType>"
                              "<Algorithm_2DKriging><Model><Nugget>0.5</Nugget></Model></Algorithm_2DKriging>"
                              "</InterpolationSettings></Object>"));
    TekKalvoraInterpolation a(Temp.path()), b(Temp.path());
    a.LoadXML(doc, doc.documentElement());
    QDomDocument out;
    const QDomElement root = SaveNode(a, out);
    // A missing level anywhere in this chain gives an empty text rather than an error, so
    // comparing with "0.5" also proves that every level was written.
    EXPECT_EQ(root.firstChildElement(QStringLiteral("InterpolationSettings"))
                  .firstChildElement(QStringLiteral("Algorithm_2DKriging"))
                  .firstChildElement(QStringLiteral("Model"))
                  .firstChildElement(QStringLiteral("Nugget"))
                  .text(),
              QStringLiteral("0.5"));
    // The type is set to kriging here too, so that the two differ in the kept variogram node and
    // not in the type.
    b.InterpolationType = TekInterpolationType::it2DKriging;
    EXPECT_FALSE(a.IdenticalTo(&b)); // other variogram
    // Assign must take the kept nodes along with the plain values, otherwise the two would still
    // differ.
    b.Assign(&a);
    EXPECT_TRUE(a.IdenticalTo(&b));
}

namespace {

// A field of the saved node: its key, a non-default value and its text.
struct Field
{
    const char *Key;
    std::function<void(TekKalvoraInterpolation &)> Set;
    // Turns the value into text, so fields of different types can be compared in one loop.
    std::function<QString(const TekKalvoraInterpolation &)> Get;
};

// Seventeen significant digits are enough to tell any two different doubles apart, so equal texts
// mean equal values. QString::number does not use the program's separator, so results read under
// point and comma can be compared.
QString N(double AValue)
{
    return QString::number(AValue, 'g', 17);
}

// The table behind both tests that go through all keys; a new key of the node is covered by adding
// it here. Key is the name in the file and can differ from the member, as with GridNumCellsX and
// GridNumNodesX. The value set must not be the default.
std::vector<Field> Fields()
{
    using I = TekKalvoraInterpolation;
    return {
        {"InterpolationType", [](I &i) { i.InterpolationType = TekInterpolationType::it3DNN; },
         [](const I &i) { return N(static_cast<int>(i.InterpolationType)); }},
        {"GridExtent", [](I &i) { i.GridExtent = TqmExtent(1.25, 1001.5, -2.5, 700.75, -30.5, 12.25); },
         [](const I &i) {
             // Joins all six bounds, so a single swapped or lost one shows up in the comparison.
             const TqmExtent &e = i.GridExtent;
             return QStringList{N(e.MinX()), N(e.MaxX()), N(e.MinY()), N(e.MaxY()), N(e.MinZ()), N(e.MaxZ())}.join(
                 QLatin1Char(' '));
         }},
        {"GridSpacingX", [](I &i) { i.GridSpacingX = 12.5; }, [](const I &i) { return N(i.GridSpacingX); }},
        {"GridSpacingY", [](I &i) { i.GridSpacingY = 7.25; }, [](const I &i) { return N(i.GridSpacingY); }},
        {"GridSpacingZ", [](I &i) { i.GridSpacingZ = 0.5; }, [](const I &i) { return N(i.GridSpacingZ); }},
        {"GridNumCellsX", [](I &i) { i.GridNumNodesX = 33; }, [](const I &i) { return N(i.GridNumNodesX); }},
        {"GridNumCellsY", [](I &i) { i.GridNumNodesY = 44; }, [](const I &i) { return N(i.GridNumNodesY); }},
        {"GridNumCellsZ", [](I &i) { i.GridNumNodesZ = 5; }, [](const I &i) { return N(i.GridNumNodesZ); }},
        {"KrigingType", [](I &i) { i.KrigingType = KrigingTypeSK; }, [](const I &i) { return N(i.KrigingType); }},
        {"KrigingVariance", [](I &i) { i.KrigingVariance = false; }, [](const I &i) { return N(i.KrigingVariance); }},
        {"IDWExponent", [](I &i) { i.IDWExponent = 3.25; }, [](const I &i) { return N(i.IDWExponent); }},
        {"IDWSmooth", [](I &i) { i.IDWSmooth = 0.125; }, [](const I &i) { return N(i.IDWSmooth); }},
        {"IDWMaxCount", [](I &i) { i.IDWMaxCount = 12; }, [](const I &i) { return N(i.IDWMaxCount); }},
        {"IDWQuadrantCount", [](I &i) { i.IDWQuadrantCount = 3; }, [](const I &i) { return N(i.IDWQuadrantCount); }},
        {"IDWStdDev", [](I &i) { i.IDWStdDev = true; }, [](const I &i) { return N(i.IDWStdDev); }},
        {"IDWAdaptive", [](I &i) { i.IDWAdaptive = true; }, [](const I &i) { return N(i.IDWAdaptive); }},
        {"SearchRadX", [](I &i) { i.SearchRadX = 123.456; }, [](const I &i) { return N(i.SearchRadX); }},
        {"SearchRadY", [](I &i) { i.SearchRadY = 0.001; }, [](const I &i) { return N(i.SearchRadY); }},
        {"SearchRadZ", [](I &i) { i.SearchRadZ = 7.5; }, [](const I &i) { return N(i.SearchRadZ); }},
        {"FileName", [](I &i) { i.FileName = QStringLiteral("/d/a b;c,1.grd"); },
         [](const I &i) { return i.FileName; }},
        {"DatasetName", [](I &i) { i.DatasetName = QStringLiteral("DS, 1"); },
         [](const I &i) { return i.DatasetName; }},
        {"ObjectName", [](I &i) { i.ObjectName = QStringLiteral("Obj <x> & \"y\""); },
         [](const I &i) { return i.ObjectName; }},
        {"DestinationMode", [](I &i) { i.DestinationMode = TekInterpolationDest::idReplace; },
         [](const I &i) { return N(static_cast<int>(i.DestinationMode)); }},
        {"GroupNodeName", [](I &i) { i.GroupNodeName = QStringLiteral("Group"); },
         [](const I &i) { return i.GroupNodeName; }},
        {"ReplaceName", [](I &i) { i.ReplaceName = QStringLiteral("Top surface"); },
         [](const I &i) { return i.ReplaceName; }},
        {"SourceDisplayName", [](I &i) { i.SourceDisplayName = QStringLiteral("Points"); },
         [](const I &i) { return i.SourceDisplayName; }},
        {"SourceClassName", [](I &i) { i.SourceClassName = QStringLiteral("TekKvXYZPoints"); },
         [](const I &i) { return i.SourceClassName; }},
        {"PointDataInfo", [](I &i) { i.SetPointDataInfo(QStringLiteral("ValueMode=Z;ValueName=Top")); },
         [](const I &i) {
             // Includes the two values parsed from the info text, so a load that restored the text
             // but did not parse it would be noticed.
             return i.PointDataInfo() + QLatin1Char('|') + i.ValueMode() + QLatin1Char('|') + i.ValueName();
         }},
        {"SearchTrimLower", [](I &i) { i.SearchTrimLower = -1.5e10; }, [](const I &i) { return N(i.SearchTrimLower); }},
        {"SearchTrimUpper", [](I &i) { i.SearchTrimUpper = 2.5e-3; }, [](const I &i) { return N(i.SearchTrimUpper); }},
        {"SearchBlockX", [](I &i) { i.SearchBlockX = 2; }, [](const I &i) { return N(i.SearchBlockX); }},
        {"SearchBlockY", [](I &i) { i.SearchBlockY = 3; }, [](const I &i) { return N(i.SearchBlockY); }},
        {"SearchBlockZ", [](I &i) { i.SearchBlockZ = 4; }, [](const I &i) { return N(i.SearchBlockZ); }},
        {"SearchMinData", [](I &i) { i.SearchMinData = 5; }, [](const I &i) { return N(i.SearchMinData); }},
        {"SearchMaxData", [](I &i) { i.SearchMaxData = 50; }, [](const I &i) { return N(i.SearchMaxData); }},
        {"SearchMaxOctant", [](I &i) { i.SearchMaxOctant = 6; }, [](const I &i) { return N(i.SearchMaxOctant); }},
        {"SearchAngle1", [](I &i) { i.SearchAngle1 = 12.5; }, [](const I &i) { return N(i.SearchAngle1); }},
        {"SearchAngle2", [](I &i) { i.SearchAngle2 = -45.25; }, [](const I &i) { return N(i.SearchAngle2); }},
        {"SearchAngle3", [](I &i) { i.SearchAngle3 = 90; }, [](const I &i) { return N(i.SearchAngle3); }},
        {"DataTransformType",
         [](I &i) {
             // The value 10 is above zero, so the logarithm is accepted without a question. The
             // loaded copy has no points of its own and must still report the transform.
             i.Coords()->AddNew(0, 0, 0, 10);
             i.ApplyDataTransform(DataTransformLog10);
         },
         [](const I &i) { return N(i.DataTransform()); }},
        {"UseRegionConstraints", [](I &i) { i.UseRegionConstraints = true; },
         [](const I &i) { return N(i.UseRegionConstraints); }},
        {"RegionConstraints",
         [](I &i) {
             // A fixed GUID keeps the expected text the same in each run, and the semicolon in the
             // name checks that the list text protects it.
             i.AddRegionConstraint(QUuid(QStringLiteral("{0b8c6f43-7c57-4a0b-9a43-2b1c3c4d5e6f}")),
                                   QStringLiteral("North; 1"), RegionTypeFixed, 12.5);
         },
         [](const I &i) { return i.RegionListText(); }},
    };
}

// The result refers to the same tree as ADoc, so removing a child from it changes the document
// that is loaded afterwards.
QDomElement SettingsNode(QDomDocument &ADoc)
{
    return ADoc.documentElement().firstChildElement(QStringLiteral("InterpolationSettings"));
}

} // namespace

TEST_F(InterpolationSettingsTest, EveryKeyRoundTripsAcrossSeparators)
{
    const std::vector<Field> fields = Fields();
    TekKalvoraInterpolation fresh(Temp.path());
    TekKalvoraInterpolation a(Temp.path());
    // Without this check a key that is never saved or never loaded could pass unnoticed, since the
    // fresh object would already hold the expected value.
    for (const Field &f : fields) {
        f.Set(a);
        EXPECT_NE(f.Get(a), f.Get(fresh)) << f.Key << ": the test value must differ from the default";
    }
    const QChar seps[] = {QLatin1Char('.'), QLatin1Char(',')};
    // Runs all four pairs of writing and reading separator. A value such as 123.456 saved with a
    // comma must come back as the same double in a program that uses a point.
    for (const QChar writeSep : seps)
        for (const QChar readSep : seps) {
            QDomDocument doc;
            {
                // Ends before the reading separator is set, so that the document alone carries the
                // knowledge of how it was written.
                TScopedDecimalSeparator w(writeSep);
                SaveNode(a, doc);
            }
            // Every key is written, as its own child node.
            for (const Field &f : fields)
                EXPECT_FALSE(SettingsNode(doc).firstChildElement(QString::fromLatin1(f.Key)).isNull()) << f.Key;
            TScopedDecimalSeparator r(readSep);
            TekKalvoraInterpolation b(Temp.path());
            b.LoadXML(doc, doc.documentElement());
            // Compares with a, not with the table, so values that take several steps to set, such
            // as the transform and the region list, are checked the same way.
            for (const Field &f : fields)
                EXPECT_EQ(f.Get(b), f.Get(a)) << f.Key << " written with '" << QString(writeSep).toStdString()
                                              << "', read with '" << QString(readSep).toStdString() << "'";
        }
}

TEST_F(InterpolationSettingsTest, MissingKeysLeaveTheDefaults)
{
    const std::vector<Field> fields = Fields();
    TekKalvoraInterpolation fresh(Temp.path());
    TekKalvoraInterpolation a(Temp.path());
    for (const Field &f : fields)
        f.Set(a);
    for (const QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        TScopedDecimalSeparator scoped(sep);
        // Saves the full node again for each key, removes that one and loads the rest. A load that
        // stopped at the first missing key, or took one value from another key, would fail here.
        for (const Field &missing : fields) {
            QDomDocument doc;
            SaveNode(a, doc);
            QDomElement node = SettingsNode(doc);
            // The node is a handle into doc, so the key is gone from the document that LoadXML
            // gets.
            node.removeChild(node.firstChildElement(QString::fromLatin1(missing.Key)));
            // A new object each time, so the missing field holds its default before loading and
            // must still hold it afterwards.
            TekKalvoraInterpolation b(Temp.path());
            b.LoadXML(doc, doc.documentElement());
            // Both loops run over the same vector, so comparing addresses identifies the removed
            // field. That one is expected to equal fresh, the others to equal a.
            for (const Field &f : fields)
                EXPECT_EQ(f.Get(b), f.Get(&f == &missing ? fresh : a))
                    << f.Key << " with " << missing.Key << " missing";
        }
    }
}

TEST_F(InterpolationSettingsTest, KeptVariogramNumbersFollowTheDecimalSeparator)
{
    // The kept kriging node is not copied letter by letter. "0,5" from a comma file is saved as
    // "0.5" by a point program, the exponent form "-1,25E-3" is converted as well, and "7" has
    // nothing to change.
    struct Case
    {
        const char *FileSep;
        const char *FileNugget;
        QChar ProgramSep;
        QString SavedNugget;
    } cases[] = {
        {",", "0,5", QLatin1Char('.'), QStringLiteral("0.5")},
        {".", "0.5", QLatin1Char(','), QStringLiteral("0,5")},
        {",", "-1,25E-3", QLatin1Char('.'), QStringLiteral("-1.25E-3")},
        {".", "7", QLatin1Char(','), QStringLiteral("7")},
    };
    for (const Case &c : cases) {
        TScopedDecimalSeparator scoped(c.ProgramSep);
        QDomDocument doc;
        // The two-string form of arg fills both places in one pass, so the inserted text is not
        // searched for markers again.
        ASSERT_TRUE(doc.setContent(QStringLiteral("<Object><InterpolationSettings><DecimalSep>%1</DecimalSep>"
                                                  "<Algorithm_3DKriging><Model><Nugget>%2</Nugget><Name>a,b.c</Name>"
                                                  "</Model></Algorithm_3DKriging></InterpolationSettings></Object>")
                                       .arg(QString::fromLatin1(c.FileSep), QString::fromLatin1(c.FileNugget))));
        TekKalvoraInterpolation a(Temp.path());
        a.LoadXML(doc, doc.documentElement());
        QDomDocument out;
        const QDomElement root = SaveNode(a, out);
        const QDomElement node = root.firstChildElement(QStringLiteral("InterpolationSettings"));
        // The saved node states the program's separator and not that of the file it was read from.
        // Numbers inside kept nodes must be converted to match, or the next load would misread
        // them.
        EXPECT_EQ(node.firstChildElement(QStringLiteral("DecimalSep")).text(), QString(c.ProgramSep));
        const QDomElement model =
            node.firstChildElement(QStringLiteral("Algorithm_3DKriging")).firstChildElement(QStringLiteral("Model"));
        EXPECT_EQ(model.firstChildElement(QStringLiteral("Nugget")).text(), c.SavedNugget) << c.FileNugget;
        // Holds both a comma and a point but is no number, so it must pass through unchanged.
        // Replacing separators blindly would damage names.
        EXPECT_EQ(model.firstChildElement(QStringLiteral("Name")).text(), QStringLiteral("a,b.c"));
    }
}

TEST_F(InterpolationSettingsTest, TheSettingsOwnOneAlgorithmObjectPerType)
{
    TekKalvoraInterpolation i(Temp.path());
    EXPECT_NE(dynamic_cast<TekKvInter2DIDW *>(i.Inter2DIDW()), nullptr);
    EXPECT_NE(dynamic_cast<TekKvInter2DNN *>(i.Inter2DNN()), nullptr);
    EXPECT_NE(dynamic_cast<TekKvInter3DIDW *>(i.Inter3DIDW()), nullptr);
    EXPECT_NE(dynamic_cast<TekKvInter3DNN *>(i.Inter3DNN()), nullptr);
    // Shows that the algorithm classes are truly distinct, so the casts above cannot succeed for
    // the wrong object.
    EXPECT_EQ(dynamic_cast<TekKvInter2DNN *>(i.Inter2DIDW()), nullptr);
    // Kriging belongs to a later layer: none while no maker is installed.
    EXPECT_EQ(i.Inter2DKriging(), nullptr);
    EXPECT_EQ(i.Inter3DKriging(), nullptr);
    // Goes through all six types. For the two kriging types both sides are null, which still
    // counts as equal, hence the test for null before the object is used.
    for (int t = 0; t < 6; ++t) {
        i.InterpolationType = static_cast<TekInterpolationType>(t);
        EXPECT_EQ(i.Interpolator(), i.Algorithm(i.InterpolationType)) << t;
        if (i.Interpolator()) {
            // Each algorithm points back to the settings that own it and reads its parameters
            // there, so this link must name i itself.
            EXPECT_EQ(i.Interpolator()->Settings(), &i);
            EXPECT_EQ(i.Interpolator()->Folder(), Temp.path());
        }
    }
    // The same objects for the life of the settings, also after copying.
    TekKvInterpolator *const before = i.Inter3DIDW();
    TekKalvoraInterpolation other(Temp.path());
    other.IDWExponent = 4;
    // Copies the values but not the algorithm objects. Had i taken over those of other, their
    // Settings would lead to an object with a different lifetime.
    i.Assign(&other);
    EXPECT_EQ(i.Inter3DIDW(), before);
    EXPECT_EQ(i.Inter3DIDW()->Settings(), &i);
}

TEST_F(InterpolationSettingsTest, WizardEntryPointsSetTheSourceAndClearThePoints)
{
    TekKalvoraInterpolation i(Temp.path());
    // Has to run before the wizard is installed below; the same call succeeds later as the third
    // case.
    EXPECT_THROW(i.ShowEditorSettings(), kv::EKvError); // no wizard in this program

    struct Seen
    {
        TekInterpolationMode Mode;
        TekInterpolationDest Dest;
        QString Name;
        int Points;
        bool Finish;
    };
    std::vector<Seen> seen;
    // Records the state inside the call, because the points are cleared once the wizard returns.
    // The 42 is an arbitrary result that must turn up in WizardModalResult.
    SetInterpolationWizard([&](TekKalvoraInterpolation &s, bool AFinish) {
        seen.push_back({s.InterpolationMode, s.DestinationMode, s.SourceDisplayName, s.Coords()->Count(), AFinish});
        return 42;
    });
    int closed = 0;
    // Fires after the wizard has returned and the points are gone, so a handler that needs the
    // points would come too late.
    i.OnAfterWizardClose = [&](TekKalvoraInterpolation *ASender) {
        EXPECT_EQ(ASender, &i);
        EXPECT_EQ(ASender->Coords()->Count(), 0); // cleared before the event
        ++closed;
    };
    // Only the addresses matter here: they serve as two distinct item pointers, and the namer
    // compares them without reading what they point to.
    alignas(8) char itemA = 0, itemB = 0;
    auto *a = reinterpret_cast<TekToolboxItem *>(&itemA);
    auto *b = reinterpret_cast<TekToolboxItem *>(&itemB);
    // Supplies the name for a toolbox item, which ShowEditor puts into SourceDisplayName. Any
    // pointer other than a gets "other", so a wrong choice of item is visible.
    SetToolboxItemNamer([&](TekToolboxItem *AItem, QString &AName, QString &AClass) {
        AName = AItem == a ? QStringLiteral("grid A") : QStringLiteral("other");
        AClass = QStringLiteral("TItem");
    });
    struct Case
    {
        const char *What;
        std::function<void()> Show;
        TekInterpolationMode Mode;
        QString Name;
        bool Finish;
    } cases[] = {
        {"object", [&] { i.ShowEditor(nullptr, true); }, TekInterpolationMode::imObject, QString(), true},
        {"toolbox",
         [&] {
             // Two items are passed and "grid A" is expected, so the first one names the source.
             i.ShowEditor({a, b}, {}, {});
         },
         TekInterpolationMode::imToolbox, QStringLiteral("grid A"), false},
        {"settings", [&] { i.ShowEditorSettings(); }, TekInterpolationMode::imSettings, QString(), false},
    };
    for (const Case &c : cases) {
        // Left over on purpose: the object case without a source and the settings case must empty
        // the name, not show the one from an earlier run.
        i.SourceDisplayName = QStringLiteral("stale");
        i.Coords()->AddNew(1, 2, 3, 4);
        i.CoordsMargin()->AddNew(5, 6, 7, 8);
        // Fills CoordsAll from both lists, so that its count of zero after the wizard shows a real
        // clearing.
        i.RebuildCoordsAll();
        // Reset so that the 42 found below belongs to this run and not to the previous case.
        i.WizardModalResult = 0;
        c.Show();
        // Guards the calls of back, which is undefined on an empty vector.
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().Mode, c.Mode) << c.What;
        EXPECT_EQ(seen.back().Name, c.Name) << c.What;
        EXPECT_EQ(seen.back().Points, 1) << c.What; // the wizard sees the points
        EXPECT_EQ(seen.back().Finish, c.Finish) << c.What;
        EXPECT_EQ(i.WizardModalResult, 42);
        EXPECT_EQ(i.Coords()->Count(), 0) << c.What;
        EXPECT_EQ(i.CoordsMargin()->Count(), 0) << c.What;
        EXPECT_EQ(i.CoordsAll()->Count(), 0) << c.What;
    }
    // One event for each of the three cases.
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(seen.back().Dest, TekInterpolationDest::idSettings);
    // The toolbox case had set an item; the settings case that ran after it must not leave that
    // pointer behind.
    EXPECT_EQ(i.SourceToolboxItem, nullptr);
    // Throws although wizard and namer are installed: with an empty list there is no first item to
    // take as source.
    EXPECT_THROW(i.ShowEditor(std::vector<TekToolboxItem *>{}, {}, {}), kv::EKvError);
    // Both functions refer to locals of this test and are kept outside it, so they must be removed
    // before those locals end.
    SetToolboxItemNamer(nullptr);
    SetInterpolationWizard(nullptr);
}

TEST_F(InterpolationSettingsTest, ReInterpolateNeedsTheSideCarAndTheSource)
{
    // Counts the calls of the wizard over all cases; none of them may get that far.
    int wizards = 0;
    SetInterpolationWizard([&](TekKalvoraInterpolation &, bool) {
        ++wizards;
        return 1;
    });
    const QString grid = Temp.filePath(QStringLiteral("top.grd"));
    // The three ways to stop early: no side-car, a recorded class the program does not know, and a
    // known class with no such object in the project. The unknown class ends without a message,
    // the other two name what is missing.
    struct Case
    {
        const char *What;
        QString SourceClass; // empty: no side-car
        QString Message;
    } cases[] = {
        {"no side-car", QString(), QStringLiteral("No saved interpolation settings are found for: ") + grid},
        {"unknown class", QStringLiteral("TNoSuchClass"), QString()},
        {"source gone", QStringLiteral("TekKvXYZPoints"), QStringLiteral("Source object not found: Wells top")},
    };
    for (const Case &c : cases) {
        // Removes the side-car of the previous case, so each one starts from a grid without
        // settings.
        QFile::remove(GetInterpolationSettingsFileName(grid));
        if (!c.SourceClass.isEmpty()) {
            TekKalvoraInterpolation saved(Temp.path());
            saved.SourceClassName = c.SourceClass;
            saved.SourceDisplayName = QStringLiteral("Wells top");
            saved.SaveXML(grid);
        }
        kvtest::TAnswers ask(TModalResult::mrOk);
        ReInterpolateGrid(grid);
        // Joining the texts checks their number as well as their wording: a second message would
        // add a line, and no message gives the empty string.
        EXPECT_EQ(ask.Texts.join(QLatin1Char('\n')), c.Message) << c.What;
    }
    EXPECT_EQ(wizards, 0);
    SetInterpolationWizard(nullptr);
}
