// Interpolation settings: the "InterpolationSettings" node, the side-car
// file, the region list text, copying and comparing, summaries and the data
// transforms.
#include "TestAnswers.h"
#include "kvFormatSettings.h"
#include "kvInterpolation.h"
#include "kvKalvoraGlobal.h"
#include "qmUtils.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

class InterpolationSettingsTest : public ::testing::Test
{
protected:
    InterpolationSettingsTest()
        : Global(std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Temp.path()))
    {
    }
    QTemporaryDir Temp;
    std::unique_ptr<TekKalvoraGlobal> Global;
};

QDomElement SaveNode(const TekKalvoraInterpolation &AI, QDomDocument &ADoc)
{
    QDomElement root = ADoc.createElement(QStringLiteral("Object"));
    ADoc.appendChild(root);
    AI.SaveXML(ADoc, root);
    return root;
}

QString Key(const QDomElement &ARoot, const char *AName)
{
    return ARoot.firstChildElement(QStringLiteral("InterpolationSettings"))
        .firstChildElement(QString::fromLatin1(AName))
        .text();
}

} // namespace

TEST_F(InterpolationSettingsTest, NewSettingsWriteTheirDefaults)
{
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
    back.SearchTrimLower = 0;
    back.LoadXML(doc, root);
    EXPECT_EQ(back.SearchTrimLower, -1e21);
    EXPECT_EQ(back.SearchTrimUpper, 1e21);
    for (const char *a : {"Algorithm_2DIDW", "Algorithm_2DKriging", "Algorithm_3DKriging", "Algorithm_3DNN"})
        EXPECT_FALSE(root.firstChildElement(QStringLiteral("InterpolationSettings"))
                         .firstChildElement(QString::fromLatin1(a))
                         .isNull());
}

TEST_F(InterpolationSettingsTest, SideCarFileNames)
{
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
    TekKalvoraInterpolation(Temp.path()).GetSettings(grid, none);
    EXPECT_EQ(none, QStringList{QStringLiteral("Unknown")});

    TekKalvoraInterpolation a(Temp.path());
    a.InterpolationType = TekInterpolationType::it2DNN;
    a.IDWQuadrantCount = 8;
    a.SourceDisplayName = QStringLiteral("Points");
    a.SetPointDataInfo(QStringLiteral("ValueMode=Z;ValueName=Top"));
    a.SaveXML(grid);
    EXPECT_TRUE(QFile::exists(Temp.filePath(QStringLiteral("topgrd.xml"))));
    a.SaveXML(Temp.filePath(QStringLiteral("settings.xml")));
    EXPECT_TRUE(QFile::exists(Temp.filePath(QStringLiteral("settings.xml"))));

    TScopedDecimalSeparator dot(QLatin1Char('.'));
    TekKalvoraInterpolation b(Temp.path());
    QStringList lines;
    b.GetSettings(grid, lines);
    EXPECT_EQ(lines.value(0), QStringLiteral("Interpolation Type: 2D Nearest Neighbor"));
    EXPECT_EQ(lines.value(1), QStringLiteral("Source Object Name: Points"));
    EXPECT_EQ(lines.value(3), QStringLiteral("Point Data Info: ValueMode=Z;ValueName=Top"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Quadrant Count: 8.00")));
    EXPECT_EQ(b.ValueMode(), QStringLiteral("Z"));
    EXPECT_EQ(b.ValueName(), QStringLiteral("Top"));
}

TEST_F(InterpolationSettingsTest, MissingKeysKeepCurrentValues)
{
    QDomDocument doc;
    doc.setContent(QByteArray("<Object><InterpolationSettings><DecimalSep>,</DecimalSep>"
                              "<SearchRadX>12,5</SearchRadX></InterpolationSettings></Object>"));
    TekKalvoraInterpolation i(Temp.path());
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
            TScopedDecimalSeparator w(c.WriteSep);
            SaveNode(a, doc);
        }
        EXPECT_TRUE(Key(doc.documentElement(), "RegionConstraints").contains(QStringLiteral(";12.5;")));
        TScopedDecimalSeparator r(c.ReadSep);
        TekKalvoraInterpolation b(Temp.path());
        b.LoadXML(doc, doc.documentElement());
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
    old.SetRegionListText(g1.toString() + QStringLiteral(";A;0;-999;") + g2.toString() + QStringLiteral(";B;2;12,5;"),
                          QLatin1Char(','));
    ASSERT_EQ(old.RegionList().size(), 2u);
    EXPECT_EQ(old.RegionList()[1]->RegionValue, 12.5);
    old.ResynchronizeRegionConstraint([&](const QUuid &id, QString &name) {
        name = QStringLiteral("renamed");
        return id == g2;
    });
    ASSERT_EQ(old.RegionList().size(), 1u);
    EXPECT_EQ(old.RegionList()[0]->RegionName, QStringLiteral("renamed"));
}

TEST_F(InterpolationSettingsTest, IdenticalToComparesTheRunSettingsOnly)
{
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
        b.Assign(&a);
        EXPECT_TRUE(a.IdenticalTo(&b));
        c.Change(b);
        EXPECT_EQ(a.IdenticalTo(&b), c.Identical) << c.What;
    }
}

TEST_F(InterpolationSettingsTest, SummaryMemoryLine)
{
    struct Case
    {
        TekInterpolationType Type;
        qint64 KB;
    } cases[] = {{TekInterpolationType::it2DIDW, 40}, {TekInterpolationType::it3DIDW, 4025}};
    for (const Case &c : cases) {
        TekKalvoraInterpolation i(Temp.path());
        i.InterpolationType = c.Type;
        QStringList lines;
        i.GetSummary(lines);
        EXPECT_EQ(lines.last(), QStringLiteral("Memory: ") + FormatKB(c.KB));
    }
}

TEST_F(InterpolationSettingsTest, Log10RefusesValuesAtOrBelowZero)
{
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
        kvtest::TAnswers ask(TModalResult::mrYes);
        TekKalvoraInterpolation i(Temp.path());
        for (double v : c.Values)
            i.Coords()->AddNew(0, 0, 0, v);
        EXPECT_EQ(i.ApplyDataTransform(DataTransformLog10), c.Applied);
        EXPECT_EQ(ask.Texts.size(), c.Questions);
        ASSERT_EQ(i.CoordsAll()->Count(), static_cast<int>(c.Values.size()));
        for (int k = 0; k < i.CoordsAll()->Count(); ++k)
            EXPECT_DOUBLE_EQ(i.CoordsAll()->GetItem(k)->Value(), c.Applied
                                                                     ? std::log10(c.Values[static_cast<size_t>(k)])
                                                                     : c.Values[static_cast<size_t>(k)]);
        EXPECT_EQ(i.DataTransform(), c.Applied ? DataTransformLog10 : DataTransformNone);
    }
}

TEST_F(InterpolationSettingsTest, ExportCoordsReportsOnlyAWrittenFile)
{
    TekKalvoraInterpolation i(Temp.path());
    i.Coords()->AddNew(1, 2, 3, 4);
    struct Case
    {
        QString FileName;
        int Messages;
    } cases[] = {{Temp.filePath(QStringLiteral("pts.csv")), 1}, {QString(), 0}};
    for (const Case &c : cases) {
        kvtest::TAnswers ask(TModalResult::mrOk);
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
    doc.setContent(QByteArray("<Object><InterpolationSettings><InterpolationType>1</InterpolationType>"
                              "<Algorithm_2DKriging><Model><Nugget>0.5</Nugget></Model></Algorithm_2DKriging>"
                              "</InterpolationSettings></Object>"));
    TekKalvoraInterpolation a(Temp.path()), b(Temp.path());
    a.LoadXML(doc, doc.documentElement());
    QDomDocument out;
    const QDomElement root = SaveNode(a, out);
    EXPECT_EQ(root.firstChildElement(QStringLiteral("InterpolationSettings"))
                  .firstChildElement(QStringLiteral("Algorithm_2DKriging"))
                  .firstChildElement(QStringLiteral("Model"))
                  .firstChildElement(QStringLiteral("Nugget"))
                  .text(),
              QStringLiteral("0.5"));
    b.InterpolationType = TekInterpolationType::it2DKriging;
    EXPECT_FALSE(a.IdenticalTo(&b)); // other variogram
    b.Assign(&a);
    EXPECT_TRUE(a.IdenticalTo(&b));
}
