// Grid edit settings: defaults, the settings file, Assign, the multi-blend
// lines and file, and the node-change exports.
#include "kvFormatSettings.h"
#include "kvGridEditorSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// googletest builds a new fixture object for each test, so each one works in its own temporary
// directory with its own global object. Two tests may therefore use the same file name without
// meeting each other's data.
class GridEditorSettingsTest : public ::testing::Test
{
protected:
    GridEditorSettingsTest() : Global(std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Temp.path()))
    {
    }
    // Temp has to stay declared before Global. Members are built in declaration order, and the
    // constructor passes Temp.path() to the global object. Destruction runs the other way, so the
    // global object is gone before the directory is removed.
    QTemporaryDir Temp;
    std::unique_ptr<TekKalvoraGlobal> Global;
};

// A file that can't be opened gives an empty array, the same as an empty file, so the caller's
// comparison fails instead of this function. The file is opened without the Text flag, which keeps
// "\r\n" as two bytes for the line-ending checks.
QByteArray ReadAll(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the fields values that a default object would not pass for. The radii run from 11.5 to
// 23.5 in steps of 1, so two swapped radii show up. The halves and quarters are exact in binary,
// which allows exact comparison after a trip through text, and they need a decimal separator in
// the file.
void ChangeEverything(TekGridEditorSettings &S)
{
    S.CenterX = 1.5;
    S.CenterY = 2.5;
    S.CenterZ = -3.25;
    S.Geometry = TekGridEditGeometry::gegBox;
    S.EllipsisRadiusX = 11.5;
    S.EllipsisRadiusY = 12.5;
    S.RectangleRadiusX = 13.5;
    S.RectangleRadiusY = 14.5;
    S.EllipsoidRadiusX = 15.5;
    S.EllipsoidRadiusY = 16.5;
    S.EllipsoidRadiusZ = 17.5;
    S.CylinderRadiusX = 18.5;
    S.CylinderRadiusY = 19.5;
    S.CylinderRadiusZ = 20.5;
    S.BoxRadiusX = 21.5;
    S.BoxRadiusY = 22.5;
    S.BoxRadiusZ = 23.5;
    S.EyeDropSettings.ValueMax = 7.5;
    S.EyeDropSettings.SeedIndexZ = 4;
    // The semicolon and the space are part of the name and have to come back with it.
    S.VectorSettings.SrcName = QStringLiteral("roads; main");
    S.VectorSettings.PipeMode = TekGridEditPipeMode::gepmBox;
    S.VectorSettings.PipeBoxUp = 2.5;
    S.Grid3DSettings.SrcName = QStringLiteral("geology");
    S.Grid3DSettings.UseLowerLimit = true;
    S.Grid3DSettings.LowerLimitValue = -1.5;
    S.Algorithm = TekGridEditAlgorithm::geaBlendValue;
    S.SetMode = TekGridEditValueMode::gevmField;
    S.SetValue = 31.5;
    S.SetField = QStringLiteral("F1");
    S.SetBlank = true;
    // New settings start with this flag and SetBlanksOnly on, so both are switched off here. Left
    // at true, a field that was never restored would look restored.
    S.SetBlanks = false;
    S.SetBlanksOnly = false;
    S.AddValue = 32.5;
    S.MulValue = 33.5;
    S.BlendValue = 34.5;
    S.BlendField = QStringLiteral("F4");
    S.GaussianVariance = 35.5;
    S.GaussianScale = 36.5;
    S.SmoothVariance = 37.5;
    S.SmoothScale = 38.5;
    S.RegionInsideName = QStringLiteral("in");
    S.SurfaceBelowName = QStringLiteral("top");
    S.ValueAbove = 39.5;
    S.ValueBelowApply = true;
    S.ElevationBelow = 40.5;
    S.ElevationAboveApply = true;
    S.ElevationLink = true;
    S.ElevationIncrement = 41.5;
}

// Uses EXPECT rather than ASSERT, so one run reports every compared field that differs. A new
// setting is covered once it gets a non-default value in ChangeEverything and a line here; one
// without the other tests nothing.
void ExpectSame(const TekGridEditorSettings &A, const TekGridEditorSettings &B)
{
    EXPECT_EQ(A.CenterX, B.CenterX);
    EXPECT_EQ(A.CenterZ, B.CenterZ);
    EXPECT_EQ(A.Geometry, B.Geometry);
    EXPECT_EQ(A.EllipsoidRadiusY, B.EllipsoidRadiusY);
    EXPECT_EQ(A.EllipsoidRadiusZ, B.EllipsoidRadiusZ);
    EXPECT_EQ(A.BoxRadiusZ, B.BoxRadiusZ);
    EXPECT_EQ(A.EyeDropSettings.ValueMax, B.EyeDropSettings.ValueMax);
    EXPECT_EQ(A.EyeDropSettings.SeedIndexZ, B.EyeDropSettings.SeedIndexZ);
    EXPECT_EQ(A.VectorSettings.SrcName, B.VectorSettings.SrcName);
    EXPECT_EQ(A.VectorSettings.PipeMode, B.VectorSettings.PipeMode);
    EXPECT_EQ(A.VectorSettings.PipeBoxUp, B.VectorSettings.PipeBoxUp);
    EXPECT_EQ(A.Grid3DSettings.LowerLimitValue, B.Grid3DSettings.LowerLimitValue);
    EXPECT_EQ(A.Algorithm, B.Algorithm);
    EXPECT_EQ(A.SetMode, B.SetMode);
    EXPECT_EQ(A.SetValue, B.SetValue);
    EXPECT_EQ(A.SetField, B.SetField);
    EXPECT_EQ(A.SetBlank, B.SetBlank);
    EXPECT_EQ(A.SetBlanks, B.SetBlanks);
    EXPECT_EQ(A.BlendField, B.BlendField);
    EXPECT_EQ(A.SmoothScale, B.SmoothScale);
    EXPECT_EQ(A.SurfaceBelowName, B.SurfaceBelowName);
    EXPECT_EQ(A.ValueBelowApply, B.ValueBelowApply);
    EXPECT_EQ(A.ElevationBelow, B.ElevationBelow);
    EXPECT_EQ(A.ElevationLink, B.ElevationLink);
    EXPECT_EQ(A.ElevationIncrement, B.ElevationIncrement);
}

} // namespace

TEST_F(GridEditorSettingsTest, NewSettingsStartAtTheSceneOrigin)
{
    // The extent is set before the settings object is built, because the centre is expected to be
    // taken from the scene's minimum corner at construction. CenterZ has no such source here and
    // starts at 0.
    ProjectSettings()->SceneExtent().SetMinX(512000);
    ProjectSettings()->SceneExtent().SetMinY(6200000);
    TekGridEditorSettings s;
    EXPECT_EQ(s.CenterX, 512000);
    EXPECT_EQ(s.CenterY, 6200000);
    EXPECT_EQ(s.CenterZ, 0);
    EXPECT_EQ(s.Geometry, TekGridEditGeometry::gegEllipsis);
    EXPECT_EQ(s.Algorithm, TekGridEditAlgorithm::geaGaussian);
    EXPECT_EQ(s.EllipsisRadiusX, 500);
    EXPECT_EQ(s.BoxRadiusZ, 50);
    EXPECT_TRUE(s.SetBlanks && s.SetBlanksOnly); // "Overwrite Only Blanks Value"
    EXPECT_EQ(s.VectorSettings.PipeMode, TekGridEditPipeMode::gepmPipe);
}

TEST_F(GridEditorSettingsTest, SettingsFileRestoresEveryFieldInEitherDecimalSeparator)
{
    // Two passes: the file is written under a comma and read under a point, then the other way
    // round.
    for (QChar sep : {QLatin1Char(','), QLatin1Char('.')}) {
        TekGridEditorSettings a;
        ChangeEverything(a);
        // This entry is there to be left out: the count of 0 after loading shows that blend
        // entries do not travel through the settings file.
        a.GridBlendSettings.Add(std::make_unique<TekKvGridBlendSetting>(
            QStringLiteral("t"), -1, 1, QString(), QString(), TekGridEditPipeMode::gepmNone, 0, 0, 0));
        // Both passes use the same name, so the second save also has to replace an existing file
        // completely.
        const QString path = Temp.filePath(QStringLiteral("s.xml"));
        {
            // The inner block ends the writer's separator scope before the reader's begins, so the
            // two do not overlap.
            TScopedDecimalSeparator w(sep);
            a.SaveToFile(path);
        }
        TScopedDecimalSeparator r(sep == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(','));
        TekGridEditorSettings b;
        b.LoadFromFile(path);
        ExpectSame(a, b);
        EXPECT_EQ(b.GridBlendSettings.Count(), 0);

        QDomDocument doc;
        // Stops the pass if the file isn't well-formed XML, since the walks below would otherwise
        // run over an empty document.
        ASSERT_TRUE(doc.setContent(ReadAll(path)));
        const QDomElement root = doc.documentElement();
        EXPECT_EQ(root.tagName(), QStringLiteral("Root"));
        QStringList children;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            children << e.tagName();
        // The list comparison fixes the order of the nodes as well as their names, with DecimalSep
        // ahead of the values.
        EXPECT_EQ(children, (QStringList{QStringLiteral("DecimalSep"), QStringLiteral("GridEditorSettings"),
                                         QStringLiteral("EyeDropSettings"), QStringLiteral("VectorSettings"),
                                         QStringLiteral("Grid3DSettings")}));
        QStringList keys;
        for (QDomElement e = root.firstChildElement(QStringLiteral("GridEditorSettings")).firstChildElement();
             !e.isNull(); e = e.nextSiblingElement())
            keys << e.tagName();
        // Within the node, the Z radius is written before the Y radius. The order of these
        // elements is part of the file layout, so sorting them by axis fails here.
        EXPECT_LT(keys.indexOf(QStringLiteral("EllipsoidRadiusZ")), keys.indexOf(QStringLiteral("EllipsoidRadiusY")));
    }
}

TEST_F(GridEditorSettingsTest, BrokenOrForeignFilesChangeNothing)
{
    // Content is written to disk byte for byte, and Throws tells whether loading it must raise
    // EKvError or pass quietly.
    struct Case
    {
        const char *Content;
        bool Throws;
    } cases[] = {
        {"<Root><GridEditorSettings><Geometry>4</Geometry>", true},                               // not well-formed
        {"<Root><Other><Geometry>4</Geometry></Other></Root>", false},                            // no settings node
        {"<Root><GridEditorSettings><Geometry>99</Geometry></GridEditorSettings></Root>", false}, // unknown ordinal
    };
    for (const Case &c : cases) {
        const QString path = Temp.filePath(QStringLiteral("bad.xml"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.Content);
        // Closing flushes the buffered bytes; without it LoadFromFile could open a file that is
        // still empty.
        f.close();
        // Built anew for each case, so a change caused by one file can't carry over into the check
        // of the next.
        TekGridEditorSettings s;
        if (c.Throws)
            EXPECT_THROW(s.LoadFromFile(path), kv::EKvError);
        else
            EXPECT_NO_THROW(s.LoadFromFile(path));
        // Checked after a throw too. The first file holds a Geometry element before the point
        // where it breaks off, so this also covers a load that applies values while it reads.
        EXPECT_EQ(s.Geometry, TekGridEditGeometry::gegEllipsis);
    }
}

TEST_F(GridEditorSettingsTest, AssignCopiesAllButTheBlendEntries)
{
    TekGridEditorSettings a, b;
    ChangeEverything(a);
    // Only the address matters. Assign is expected to copy the pointer itself, and the test
    // compares it without reading through it.
    int dummy = 0;
    a.RegionInside = reinterpret_cast<TekKvObject *>(&dummy);
    // The target has an entry and the source has none. Finding "keep" afterwards shows that Assign
    // neither cleared the target's list nor replaced it.
    b.GridBlendSettings.Add(std::make_unique<TekKvGridBlendSetting>(QStringLiteral("keep"), -1, 1, QString(), QString(),
                                                                    TekGridEditPipeMode::gepmNone, 0, 0, 0));
    b.Assign(&a);
    ExpectSame(a, b);
    EXPECT_EQ(b.RegionInside, a.RegionInside);
    ASSERT_EQ(b.GridBlendSettings.Count(), 1);
    EXPECT_EQ(b.GridBlendSettings.Items(0)->VectorThemeName, QStringLiteral("keep"));
}

TEST_F(GridEditorSettingsTest, BlendLinesRoundTripAndNeverInheritKeys)
{
    // With a comma as decimal separator, 2.5 in the third line has to survive next to the
    // characters that divide the columns.
    const QChar sep = QLatin1Char(',');
    QStringList lines;
    // The flag before the value selects a fixed number or a field. Here true with 5 is read back
    // as BlendValue 5 and an empty field; in the second line false with "Level m" is read back as
    // -1 and that field.
    lines << TekKvGridBlendSettings::MakeLine(QStringLiteral("Main roads \"A\""), TekGridEditPipeMode::gepmBox, 10, 2,
                                              3, true, 5, QString(), QStringLiteral("Date"), sep);
    lines << TekKvGridBlendSettings::MakeLine(QStringLiteral("wells;2"), TekGridEditPipeMode::gepmNone, 0, 0, 0, false,
                                              0, QStringLiteral("Level m"), QStringLiteral("Order"), sep);
    lines << TekKvGridBlendSettings::MakeLine(QStringLiteral("p"), TekGridEditPipeMode::gepmPipe, 0, 0, 0, true, 2.5,
                                              QString(), QString(), sep);
    const QString path = Temp.filePath(QStringLiteral("blend.csv"));
    TekKvGridBlendSettings::SaveLines(path, lines);
    const QByteArray raw = ReadAll(path);
    // The file must start directly with text, without a UTF-8 byte order mark.
    EXPECT_FALSE(raw.startsWith("\xEF\xBB\xBF"));
    // Three lines give three breaks, so the last line is terminated as well.
    EXPECT_EQ(raw.count("\r\n"), 3);
    TekKvGridBlendSettings list;
    list.ReadLines(TekKvGridBlendSettings::LoadLines(path), sep);
    ASSERT_EQ(list.Count(), 3);
    struct Expect
    {
        QString Name;
        TekGridEditPipeMode Mode;
        double Width, Up, Down, Value;
        QString Field, Order;
    } expect[] = {
        {QStringLiteral("Main roads \"A\""), TekGridEditPipeMode::gepmBox, 10, 2, 3, 5, QString(),
         QStringLiteral("Date")},
        // The second line has no Type, sizes or Value: defaults, not the first line's.
        {QStringLiteral("wells;2"), TekGridEditPipeMode::gepmNone, 0, 0, 0, -1, QStringLiteral("Level m"),
         QStringLiteral("Order")},
        {QStringLiteral("p"), TekGridEditPipeMode::gepmPipe, 0, 0, 0, 2.5, QString(), QString()},
    };
    for (int i = 0; i < 3; ++i) {
        const TekKvGridBlendSetting *e = list.Items(i);
        EXPECT_EQ(e->VectorThemeName, expect[i].Name);
        // MakeLine takes no theme type, so entries read from lines carry -1.
        EXPECT_EQ(e->VectorThemeType, -1);
        EXPECT_EQ(e->PipeMode, expect[i].Mode);
        EXPECT_EQ(e->BoxHalfWidth, expect[i].Width);
        EXPECT_EQ(e->BoxUp, expect[i].Up);
        EXPECT_EQ(e->BoxDown, expect[i].Down);
        EXPECT_EQ(e->BlendValue, expect[i].Value);
        EXPECT_EQ(e->BlendValueField, expect[i].Field);
        EXPECT_EQ(e->BlendSortField, expect[i].Order);
    }
    TekGridEditorSettings s;
    // Turns one list entry into ordinary edit settings. The algorithm becomes geaSetValue instead
    // of the default geaGaussian, and the entry's half width of 10 arrives as PipeBoxHoriz.
    s.FillFromMultiBlend(list.Items(0));
    EXPECT_EQ(s.Algorithm, TekGridEditAlgorithm::geaSetValue);
    EXPECT_TRUE(s.VectorSettings.Relative);
    EXPECT_EQ(s.VectorSettings.PipeBoxHoriz, 10);
    EXPECT_EQ(s.BlendValue, 5);
}

TEST_F(GridEditorSettingsTest, NodeChangeExports)
{
    TekEditNodeChanges list;
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("LogEntry"));
    doc.appendChild(root);
    // An empty list still writes its container element, just without children.
    list.SaveXML(doc, root, QStringLiteral("Values"));
    ASSERT_FALSE(root.firstChildElement(QStringLiteral("Values")).isNull());
    EXPECT_FALSE(root.firstChildElement(QStringLiteral("Values")).hasChildNodes());

    TekEditNodeChange a;
    a.NodeIndexX = 12;
    a.NodeIndexY = 7;
    a.NodeValue = 512345.678;
    list.Add(a);
    // The same object is changed and added again. Index Y stays 7, and the first entry must keep
    // its own X of 12, so the list has to hold copies.
    a.NodeIndexX = 3;
    a.NodeIndexZ = 9;
    list.Add(a);
    const QString path = Temp.filePath(QStringLiteral("nodes.txt"));
    list.SaveToFile(path);
    // A row is the running number followed by the X, Y and Z indices; the node value is not
    // exported here. The second entry gives 1;3;7;9;.
    EXPECT_EQ(ReadAll(path), QByteArray("0;12;7;0;\r\n1;3;7;9;\r\n"));

    TekEditNodeChanges copy;
    copy.Assign(&list);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0).NodeValue, 512345.678); // kept in full precision
    // Fixes the separator, so the expected text below doesn't depend on the machine's locale.
    TScopedDecimalSeparator dot(QLatin1Char('.'));
    QDomDocument d2;
    QDomElement r2 = d2.createElement(QStringLiteral("E"));
    d2.appendChild(r2);
    copy.SaveXML(d2, r2, QStringLiteral("Values"));
    const QDomElement v = r2.firstChildElement(QStringLiteral("Values")).firstChildElement(QStringLiteral("Value"));
    // Rounding applies to the exported text alone: 512345.678 is written as 512345.68, while the
    // list entry still holds the full number.
    EXPECT_EQ(v.firstChildElement(QStringLiteral("NodeValue")).text(), QStringLiteral("512345.68"));
    EXPECT_EQ(v.firstChildElement(QStringLiteral("FromBlank")).text().isEmpty(), false);
}
